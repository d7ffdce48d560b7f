#pragma once
// Enumerations shared by both printer-language writers. Properties hold plain integers (any value
// is stored as given); these names spell the values the writers understand.

namespace tarnkit {

struct RotateEnum {
    enum Value : long { NONE = 0, CLOCKWISE = 1, COUNTER_CLOCKWISE = 2, INVERTED = 3 };
};

// 0 and any other value are written as left.
struct AlignEnum {
    enum Value : long { LEFT = 1, CENTER = 2, RIGHT = 3 };
};

struct BarcodeTypeEnum1D {
    enum Value : long {
        NOT_DEFINED = 0, CODE93 = 1, CODE39 = 2, CODE128 = 3, EAN13 = 4, EAN8 = 5, UPCA = 6,
        I2OF5 = 7, CODABAR = 8,
    };
};

// A bit set: 0 plain, 3 bold italic.
struct FontStyleEnum {
    enum Value : unsigned long { BOLD = 1, ITALIC = 2 };
};

struct FontSizeUnitsEnum {
    enum Value : unsigned long { RULER_UNITS = 0, POINTS = 1, PERCENT = 2 };
};

struct RfidMemBlockEnum {
    enum Value : unsigned long {
        INVALID_MEM_BLOCK = 0, EPC = 1, TID = 2, USER = 3, ACCESS_CODE = 4, KILL_CODE = 5, PC = 6,
        RESERVE = 7,
    };
};

struct RfidPasswordTypeEnum {
    enum Value : unsigned long { NONE = 0, LOCK = 1, PERMA_LOCK = 2, UNLOCK = 3, PERMA_UNLOCK = 4 };
};

struct AztecCodeTypeEnum {
    enum Value : unsigned long { DEFAULT = 0, FIXED_ERR_CORRECTION = 1, COMPACT = 2, FULL = 3, RUNE = 4 };
};

struct QRCodeMaskEnum {
    enum Value : unsigned long {
        MASK0 = 0, MASK1 = 1, MASK2 = 2, MASK3 = 3, MASK4 = 4, MASK5 = 5, MASK6 = 6, MASK7 = 7, MASK8 = 8,
    };
};

struct QRCodeModelEnum {
    enum Value : unsigned long { MODEL1 = 0, MODEL2 = 1 };
};

// ISO/IEC 18004 levels L, M, Q, H.
struct QRCodeErrorCorrectionEnum {
    enum Value : unsigned long { CORRECTION7 = 0, CORRECTION15 = 1, CORRECTION25 = 2, CORRECTION30 = 3 };
};

struct QRCodeManualEncodingEnum {
    enum Value : unsigned long { NUMERIC = 0, ALPHA_NUMERIC = 1, BINARY = 2, KANJI = 3 };
};

// ISO/IEC 15438 error-correction levels.
struct Pdf417ErrCorrectionEnum {
    enum Value : long {
        LEVEL0 = 0, LEVEL1 = 1, LEVEL2 = 2, LEVEL3 = 3, LEVEL4 = 4, LEVEL5 = 5, LEVEL6 = 6, LEVEL7 = 7,
        LEVEL8 = 8,
    };
};

}  // namespace tarnkit
