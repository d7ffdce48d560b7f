// labelsample: builds a label with four Aztec barcodes through Formpak and prints its text.
#include "FormpakApi.h"
#include "SampleFrame.h"
#include "SamplePort.h"

#include <iostream>
#include <string>

namespace {

// Loads Formpak.dll at run time, resolves its exports into function pointers, and uses them to
// build one label and print its text to standard output. main runs bindLibrary first, because the
// pointers are null until then. The label itself lives inside the library: BuildAztecLabel creates
// it, adds the barcodes and has its text written to LabelText, and CloseLabel then drops it.
// Unloading comes after the last call through a pointer, since the pointers lead into the
// library's code.
constexpr int InchRuler = 2;
const std::string AztecData = "Mr. AirTraveler, seat A, flight 200";

std::string LabelText;

sampleport::Library FormpakLibrary = nullptr;

formpak::CreateLabelFn CreateLabel = nullptr;
formpak::CreateTextsFn CreateTexts = nullptr;
formpak::CreateLinesFn CreateLines = nullptr;
formpak::CreateBoxsFn CreateBoxs = nullptr;
formpak::CreateMaxicodeBarcodesFn CreateMaxicodeBarcodes = nullptr;
formpak::CreatePdf417BcodesFn CreatePdf417Bcodes = nullptr;
formpak::CreateAztecBarcodesFn CreateAztecBarcodes = nullptr;
formpak::CreateDataMatrixBarcodesFn CreateDataMatrixBarcodes = nullptr;
formpak::CreateQRBarcodesFn CreateQRBarcodes = nullptr;
formpak::CreateRfidEncodeFn CreateRfidEncode = nullptr;
formpak::CreateBarcode1DFn CreateBarcode1D = nullptr;
formpak::CloseLabelFn CloseLabel = nullptr;
formpak::LabelToStringFn LabelToString = nullptr;

// Requires all thirteen exports, although this sample calls only four of them. On a missing export
// it returns false with the library still loaded, so the caller has to unload it.
bool bindLibrary()
{
    FormpakLibrary = sampleport::loadWide(L"Formpak.dll");
    if (!FormpakLibrary) {
        std::cout << "Load Formpak.dll failed!" << std::endl;
        return false;
    }
    auto f = FormpakLibrary;
    CreateLabel = sampleport::lookup<formpak::CreateLabelFn>(f, "CreateLabel");
    CreateTexts = sampleport::lookup<formpak::CreateTextsFn>(f, "CreateTexts");
    CreateLines = sampleport::lookup<formpak::CreateLinesFn>(f, "CreateLines");
    CreateBoxs = sampleport::lookup<formpak::CreateBoxsFn>(f, "CreateBoxs");
    CreateMaxicodeBarcodes = sampleport::lookup<formpak::CreateMaxicodeBarcodesFn>(f, "CreateMaxicodeBarcodes");
    CreatePdf417Bcodes = sampleport::lookup<formpak::CreatePdf417BcodesFn>(f, "CreatePdf417Bcodes");
    CreateAztecBarcodes = sampleport::lookup<formpak::CreateAztecBarcodesFn>(f, "CreateAztecBarcodes");
    CreateDataMatrixBarcodes = sampleport::lookup<formpak::CreateDataMatrixBarcodesFn>(f, "CreateDataMatrixBarcodes");
    CreateQRBarcodes = sampleport::lookup<formpak::CreateQRBarcodesFn>(f, "CreateQRBarcodes");
    CreateRfidEncode = sampleport::lookup<formpak::CreateRfidEncodeFn>(f, "CreateRfidEncode");
    CreateBarcode1D = sampleport::lookup<formpak::CreateBarcode1DFn>(f, "CreateBarcode1D");
    CloseLabel = sampleport::lookup<formpak::CloseLabelFn>(f, "CloseLabel");
    LabelToString = sampleport::lookup<formpak::LabelToStringFn>(f, "LabelToString");
    if (!CreateLabel || !CreateTexts || !CreateLines || !CreateBoxs || !CreateMaxicodeBarcodes ||
        !CreatePdf417Bcodes || !CreateAztecBarcodes || !CreateDataMatrixBarcodes || !CreateQRBarcodes ||
        !CreateRfidEncode || !CreateBarcode1D || !CloseLabel || !LabelToString) {
        std::cout << "Load the Formpak.dll APIs failed!" << std::endl;
        return false;
    }
    return true;
}

void BuildAztecLabel()
{
    // Has to come before the barcodes, which are added to whatever label is current.
    CreateLabel(0, "AztecBcodes", 300.0f, InchRuler);
    // x, y, data, ruler, cell size, type, error-correction percentage, layers, rotation;
    // -1 leaves the writer's default.
    CreateAztecBarcodes(0.25f, 1.0f, AztecData, InchRuler, 0.025f, 0, -1, -1, 0);
    // Type 1 goes with a fixed 30 percent error correction and default layers; the next call does
    // the reverse, with default correction and 4 layers.
    CreateAztecBarcodes(1.5f, 1.0f, AztecData, InchRuler, 0.025f, 1, 30, -1, 0);
    CreateAztecBarcodes(0.25f, 2.25f, AztecData, InchRuler, 0.025f, 2, -1, 4, 0);
    CreateAztecBarcodes(0.75f, 4.0f, "255", InchRuler, 0.025f, 4, -1, -1, 0);
    // The library assigns to this std::string directly, so both sides must be built with the same
    // string layout and heap.
    LabelToString(&LabelText);
}

}  // namespace

int main()
{
    if (!bindLibrary()) {
        // A null handle means the load itself failed and there is nothing to unload.
        if (FormpakLibrary) sampleport::unload(FormpakLibrary);
        return 1;
    }

    LabelText.clear();
    BuildAztecLabel();
    // The text is empty when the library has no current label or could not render it.
    if (!LabelText.empty()) std::cout << LabelText << std::endl;
    CloseLabel();

    sampleport::unload(FormpakLibrary);
    FormpakLibrary = nullptr;
    LabelText.clear();

    sampleframe::closingPrompt();
    return 0;
}
