// The Vorn and Kiv writers with data from the input: the command structure never depends on the
// data's content. Each writer renders the hostile data and then a plain text of the same length
// with the same settings; either the hostile data is refused with tarnkit::Exception, or both
// texts have the same lines and delimiters: Vorn's quotes and line ends, and its commas outside
// quotes; Kiv's line ends and ";" outside framed data, whose framing character the data never
// holds.

#include <fuzzer/FuzzedDataProvider.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"
#include "tarnkit/labelmaker/kiv/KivBarcode2D.h"
#include "tarnkit/labelmaker/kiv/KivForm.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivRfid.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"
#include "tarnkit/labelmaker/model/Text.h"
#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornMaxicode.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornPdf417.h"
#include "tarnkit/support/Exception.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

namespace {

// Settings drawn from a fixed slice of the input, so both renderings get the same ones.
class Settings {
public:
    // FuzzedDataProvider keeps a pointer, not a copy, so the vector must outlive this object. When
    // the bytes run out, each draw gives the low end of its range: integer() gives -20, selector()
    // -1, chance() false, and coordinate() picks odd[0], NaN.
    explicit Settings(const std::vector<std::uint8_t>& bytes) : in_(bytes.data(), bytes.size()) {}
    std::int32_t integer() {
        return in_.ConsumeBool() ? in_.ConsumeIntegral<std::int32_t>() : in_.ConsumeIntegralInRange(-20, 2000);
    }
    // One draw in ten is a float that is awkward to convert or print: NaN, infinity, a value past
    // 32 bits, negative zero or a subnormal. The rest are hundredths: 1234 becomes 12.34.
    float coordinate() {
        static const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -1e30f, 3e9f, -0.0f, 1e-40f};
        if (in_.ConsumeIntegralInRange(0, 9) == 0) return odd[in_.ConsumeIntegralInRange(0, 5)];
        return static_cast<float>(in_.ConsumeIntegralInRange(-100000, 100000)) / 100.0f;
    }
    // One range serves rotations, alignments and types alike, whatever values each accepts; a
    // tarnkit::Exception then counts as a refusal in render().
    long selector() { return in_.ConsumeIntegralInRange<long>(-1, 12); }
    bool chance() { return in_.ConsumeBool(); }
    std::shared_ptr<IPoint> at() { return std::make_shared<Points>(coordinate(), coordinate()); }
    std::shared_ptr<IRuler> ruler() { return std::make_shared<Ruler>(static_cast<long>(in_.ConsumeIntegralInRange(0, 2))); }

private:
    FuzzedDataProvider in_;
};

enum class Lang { Vorn, Kiv };
using Render = std::function<std::string(const std::string& data, Settings& f)>;
// lang picks the structure count that fits the output. render must draw its settings without
// looking at data, or the two renderings would drift apart in f and compare different commands.
struct Writer {
    Lang lang;
    Render render;
};

// Fits any symbol class built from a position and an optional text. The ruler is set by chance, so
// the default one is rendered too.
template <typename Symbol>
std::string symbol2D(const std::string& d, Settings& f) {
    Symbol b(f.at(), std::optional<std::string>(d));
    b.setRotation(f.selector());
    if (f.chance()) b.setRuler(f.ruler());
    return b.description();
}

// Built once, on first use. The input picks an entry by a draw modulo the table size, so adding,
// removing or moving entries changes which writer a saved input reaches: with 23 entries, a byte
// of 25 picks index 2, Barcode2D.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = {
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             Alphanumeric a(f.integer(), f.integer(), f.integer(), f.integer(), d);
             a.setReverse(f.chance());
             a.setUsingPoints(f.chance());
             a.setRotation(f.selector());
             a.setAlign(f.selector());
             return a.description();
         }},
        {Lang::Vorn, [](const std::string& d, Settings& f) { return Barcode1D(f.selector(), f.integer(), f.integer(), d).description(); }},
        {Lang::Vorn, [](const std::string& d, Settings& f) { return Barcode2D(f.selector(), f.integer(), f.integer(), d).description(); }},
        {Lang::Vorn, [](const std::string& d, Settings& f) { return RfidWrite(f.selector(), f.selector(), f.integer(), d).description(); }},
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             Verify v;
             // The data goes into one of two fields; the choice comes from the settings, so the
             // reference fills the same field.
             if (f.chance()) v.setFieldTag(d); else v.setHeader(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             Label label(d);
             label.addObject(std::make_shared<Box>(f.integer(), f.integer(), f.integer(), f.integer(), f.integer()));
             return label.description();
         }},
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             _Text text(std::make_shared<TextItem>(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), d));
             text.setRotation(f.selector());
             text.setAlignment(f.selector());
             text.setReverse(f.chance());
             return text.description();
         }},
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             Barcode_1D b(std::make_shared<BarcodeItem>(f.coordinate(), f.coordinate(), f.coordinate(), d));
             b.setBarcodeType(f.selector());
             return b.description();
         }},
        {Lang::Vorn, symbol2D<QRBarcode>},
        {Lang::Vorn, symbol2D<DataMatrixBarcode>},
        {Lang::Vorn, symbol2D<AztecBarcode>},
        {Lang::Vorn, symbol2D<Pdf417Barcode>},
        {Lang::Vorn, [](const std::string& d, Settings& f) {
             MaxicodeBarcode b(f.at(), std::make_shared<MaxicodeMsg>(f.selector(), d, "ABC"));
             return b.description();
         }},
        {Lang::Kiv, [](const std::string& d, Settings& f) {
             KivAlphanumeric a(f.integer(), f.integer(), f.integer(), f.integer(), d);
             a.setReverse(f.chance());
             a.setRotation(f.selector());
             a.setAlign(f.selector());
             return a.description();
         }},
        {Lang::Kiv, [](const std::string& d, Settings& f) { return KivBarcode1D(f.selector(), f.integer(), f.integer(), d).description(); }},
        {Lang::Kiv, [](const std::string& d, Settings& f) { return KivBarcode2D(f.selector(), f.integer(), f.integer(), d).description(); }},
        {Lang::Kiv, [](const std::string& d, Settings& f) { return KivRfidWrite(f.selector(), f.selector(), f.integer(), d).description(); }},
        {Lang::Kiv, [](const std::string& d, Settings& f) {
             KivVerify v;
             if (f.chance()) v.setFieldTag(d); else v.setHeader(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {Lang::Kiv, [](const std::string& d, Settings& f) {
             KivLabel label(d);
             label.addObject(std::make_shared<KivBox>(f.integer(), f.integer(), f.integer(), f.integer(), f.integer()));
             return label.description();
         }},
        {Lang::Kiv, [](const std::string& d, Settings& f) {
             _KivText text(std::make_shared<TextItem>(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), d));
             text.setRotation(f.selector());
             text.setAlignment(f.selector());
             return text.description();
         }},
        {Lang::Kiv, symbol2D<KivQRBarcode>},
        {Lang::Kiv, symbol2D<KivPdf417Barcode>},
        {Lang::Kiv, symbol2D<KivAztecBarcode>},
    };
    return all;
}

// Holds counts rather than positions, because the data between the delimiters differs between the
// two renderings.
struct Structure {
    std::size_t lineEnds = 0;
    std::size_t delimiters = 0;  // Vorn: quotes; Kiv: ";" outside framed data
    std::size_t commas = 0;      // Vorn: commas outside quotes
    bool operator==(const Structure&) const = default;
};

// Flips quoted at each quote. The text A"x,y",5 with CR LF gives two quotes, two line ends and one
// comma, as the comma in x,y is quoted. A quote leaking from the data raises the quote count.
Structure vornStructure(const std::string& out) {
    Structure s;
    bool quoted = false;
    for (char c : out) {
        if (c == '\r' || c == '\n') ++s.lineEnds;
        if (c == '"') {
            ++s.delimiters;
            quoted = !quoted;
        }
        if (c == ',' && !quoted) ++s.commas;
    }
    return s;
}

// Takes out by value because it is edited. Each framed copy of the data shrinks to one placeholder
// byte before counting, so a ";" or line end inside it does not count: were the frame |, the text
// |a;b|; would leave a single delimiter.
Structure kivStructure(std::string out, const std::string& data) {
    // The frame is worked out from the data, so the hostile and the plain text may get different
    // frame characters; each must be counted with its own data.
    const std::string frame = kivFrameCharText(KIV::getPrintableDataFrameChar(data));
    const std::string framed = frame + data + frame;
    bool found = false;
    // The search resumes just behind the one-byte placeholder.
    for (auto at = out.find(framed); at != std::string::npos; at = out.find(framed, at + 1)) {
        out.replace(at, framed.size(), "\x01");
        found = true;
    }
    // Checked only if a framed copy was written: inside a frame this character would end the data
    // early, while unframed data may hold it.
    if (found) FUZZ_CHECK(data.find(frame) == std::string::npos);
    Structure s;
    for (char c : out) {
        if (c == '\r' || c == '\n') ++s.lineEnds;
        if (c == ';') ++s.delimiters;
    }
    return s;
}

// Starts a new Settings at the first byte of the slice, so both calls draw the same values.
// nullopt means a refusal, not an empty text; any other exception type passes through and stops
// the run.
std::optional<std::string> render(const Writer& w, const std::string& data, const std::vector<std::uint8_t>& settings) {
    Settings f(settings);
    try {
        return w.render(data, f);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider input(bytes, size);
    const Writer& w = writers()[input.ConsumeIntegralInRange<std::size_t>(0, writers().size() - 1)];
    const std::vector<std::uint8_t> settings = input.ConsumeBytes<std::uint8_t>(48);
    const std::string data = input.ConsumeRandomLengthString(300);
    // Equal length keeps whatever depends on the byte count alike, and a digit is neither quote,
    // comma, semicolon nor line end, so these counts come from the writer alone.
    const std::string plain(data.size(), '1');

    const auto hostile = render(w, data, settings);
    if (!hostile) return 0;
    const auto reference = render(w, plain, settings);
    // Without a reference there is nothing to compare.
    if (!reference) return 0;
    if (w.lang == Lang::Vorn) {
        FUZZ_CHECK(vornStructure(*hostile) == vornStructure(*reference));
    } else {
        FUZZ_CHECK(kivStructure(*hostile, data) == kivStructure(*reference, plain));
    }
    return 0;
}
