#pragma once
// What the interface modules are written in: pyrt's builders and generic bodies, and the
// documentation texts in the group "Interface".

#include "LabelMaker/Interfaces/InterfaceDoc.h"
#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

namespace interfaces {

using pyrt::Call;
using pyrt::Check;
using pyrt::Doc;
using pyrt::Ref;
using quorvi::briefDoc;
using quorvi::interfaceDoc;
namespace bodies = pyrt::bodies;

}  // namespace interfaces
