/*
 * Builds the parts that 2D symbol writers share: start position, rotation word and module size,
 * and finally the whole BARCODE command around a finished parameter list.
 */
#include "tarnkit/labelmaker/kiv/KivSymbol.h"

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit::kivsymbol {

std::string text(std::vector<std::string> parameters, const std::string& data) {
    KivCmd cmd(false, "BARCODE", "STOP");
    // BARCODE is passed without a terminator, so each line brings one at its start; only the data
    // line also ends with one, ahead of STOP.
    cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, "")->setParameters(std::move(parameters));
    cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, KIVLineTerminator)->parameters().push_back(kivFramed(data));
    return cmd.description();
}

std::string rotationWord(long modelRotation) {
    const long code = KivTranslate::rotationWithEnum(modelRotation);
    // Unknown model rotations also translate to 0, so 7 gives "" just as 0 does.
    return code == 0 ? "" : KIV::rotationToString(code);
}

void appendStart(std::vector<std::string>& parameters, const std::shared_ptr<IPoint>& start,
                 const std::shared_ptr<IRuler>& ruler) {
    // Row goes before column, so y is appended first.
    const auto dots = PrintPlane(ruler).toDotsWithScaledPosition(start);
    parameters.push_back(formatInt(saturatingTruncate(dots->y())));
    parameters.push_back(formatInt(saturatingTruncate(dots->x())));
}

float moduleDots(const ICellSquare& cellSize, float value) {
    // The result keeps its fraction; rounding is left to the caller.
    return PrintPlane(cellSize.ruler()).toDotsWithScaledNumber(value);
}

}  // namespace tarnkit::kivsymbol
