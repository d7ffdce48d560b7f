// The Formpak stand-in loaded into the test: every function adds its command to the current
// label, and the label's rules are kept (one language, no label no objects, a known Aztec kind).
#include "FormpakApi.h"
#include "Staging.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace samples::test {
namespace {

using ::testing::HasSubstr;

// The library keeps one current label that the calls work on without a handle, so their order
// matters: refusals before a label exists, then the objects, the text, and the close.
TEST(FormpakStandin, EveryObjectJoinsTheCurrentLabel)
{
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails at the
    // next check and not in the middle of a call.
    void* library = dlopen((samplesDir() + "/libFormpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto createLabel = find<formpak::CreateLabelFn>(library, "CreateLabel");
    auto texts = find<formpak::CreateTextsFn>(library, "CreateTexts");
    auto lines = find<formpak::CreateLinesFn>(library, "CreateLines");
    auto boxes = find<formpak::CreateBoxsFn>(library, "CreateBoxs");
    auto maxicode = find<formpak::CreateMaxicodeBarcodesFn>(library, "CreateMaxicodeBarcodes");
    auto pdf417 = find<formpak::CreatePdf417BcodesFn>(library, "CreatePdf417Bcodes");
    auto aztec = find<formpak::CreateAztecBarcodesFn>(library, "CreateAztecBarcodes");
    auto dataMatrix = find<formpak::CreateDataMatrixBarcodesFn>(library, "CreateDataMatrixBarcodes");
    auto qr = find<formpak::CreateQRBarcodesFn>(library, "CreateQRBarcodes");
    auto rfid = find<formpak::CreateRfidEncodeFn>(library, "CreateRfidEncode");
    auto barcode1D = find<formpak::CreateBarcode1DFn>(library, "CreateBarcode1D");
    auto closeLabel = find<formpak::CloseLabelFn>(library, "CloseLabel");
    auto labelToString = find<formpak::LabelToStringFn>(library, "LabelToString");

    EXPECT_FALSE(lines(0, 0, 1, 1, 0.1f)) << "no label yet";
    EXPECT_FALSE(createLabel(1, "K", 300.0f, 1)) << "only Vorn labels";
    // Succeeds after the refused attempt above, so a refusal does not block the next label. The
    // name "ALL" returns in the label's first line.
    ASSERT_TRUE(createLabel(0, "ALL", 300.0f, 1));  // millimetres
    EXPECT_TRUE(texts(5, 5, "Hello", 1, 1));
    EXPECT_TRUE(lines(1, 1, 50, 1, 0.5f));
    EXPECT_TRUE(boxes(1, 1, 50, 30, 0.5f));
    EXPECT_TRUE(barcode1D(5, 10, "123456789012", 1));
    EXPECT_TRUE(qr(5, 20, "QR data", 0.5f, 2, 0));
    EXPECT_TRUE(dataMatrix(30, 20, "DM data", 0.5f, 0, 0, 0));
    EXPECT_TRUE(pdf417(5, 40, "PDF data", 0.3f, 1.0f, 2, 0, 0, 0));
    EXPECT_TRUE(maxicode(5, 60, 4, "", "MaxiCode data"));
    EXPECT_TRUE(aztec(40, 60, "Aztec data", 1, 0.5f, 0, -1, -1, 0));
    // Differs from the accepted call above only in the kind, 5 instead of 0, so nothing else can
    // be the reason for the refusal.
    EXPECT_FALSE(aztec(40, 60, "Aztec data", 1, 0.5f, 5, -1, -1, 0)) << "no sixth Aztec kind";
    EXPECT_FALSE(pdf417(5, 40, "", 0.3f, 1.0f, 2, 0, 0, 0)) << "the encoder refuses empty data";
    // 24 hexadecimal digits of 4 bits each make up the 96 bits asked for.
    EXPECT_TRUE(rfid(1, 4, 96, "0123456789ABCDEF01234567"));  // EPC bank, hexadecimal
    EXPECT_FALSE(rfid(1, 0, 96, "0123")) << "the writer wants a data format";

    std::string text;
    labelToString(&text);
    EXPECT_THAT(text, HasSubstr("REM ALL FORM BEGIN\r\n"));
    // The search is case-sensitive, so data such as "Aztec data" cannot stand in for the command
    // AZTEC.
    for (const char* word : {"TEXT", "DIAGONAL", "BOX", "BARCODE", "QRCODE", "DMATRIX", "PDF417", "MAXICODE",
                             "AZTEC", "RFWTAG"}) {
        EXPECT_THAT(text, HasSubstr(word));
    }
    // The second search starts one character past the first match, so npos means the data occurs
    // only once although two calls passed it.
    EXPECT_EQ(text.find("Aztec data\"", text.find("Aztec data\"") + 1), std::string::npos)
        << "the refused symbol is not on the label";

    closeLabel();
    // The string still holds the old label here; that it ends up empty shows the call replaces the
    // contents and does not append.
    labelToString(&text);
    EXPECT_EQ(text, "");
    // Comes last because the function pointers found above are invalid once the library is
    // unloaded.
    dlclose(library);
}

}  // namespace
}  // namespace samples::test
