// The print file that statuswatch sends is a real Kiv label: exactly what the Kiv writer renders
// for a framed greeting and a Code 128 barcode.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"
#include "tarnkit/labelmaker/kiv/KivForm.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"

namespace samples::test {
namespace {

using namespace tarnkit;

std::string helloLabel()
{
    KivLabel label("HELLO_1");  // 300 dpi, in dots
    label.addObject(std::make_shared<_KivBox>(20, 20, 580, 280, 3));
    label.addObject(std::make_shared<_KivText>(std::make_shared<TextItem>(50, 50, 14, 14, "Hello, world")));
    auto barcode = std::make_shared<KivBarcode1D>(3, 140, 50, "HELLO-1");  // Kiv code 3: C128B
    barcode->setMagnification("XRD3:3:6:6:9:9:12:12");
    barcode->setHeight(3.0f);  // tenths of an inch
    barcode->setPdf(true);
    label.addObject(barcode);
    return label.description();
}

TEST(PrintFile, HelloIsAKivLabelWithTextAndABarcode)
{
    std::ifstream file(PRINT_FILE, std::ios::binary);
    ASSERT_TRUE(file) << PRINT_FILE;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(bytes.str(), helloLabel());
}

}  // namespace
}  // namespace samples::test
