// SPDX-License-Identifier: MIT
// Installs the scripted translator as the create function of
// "mxlator_zuVarnok" when the library loads.
#include "zuxlator/Xlator.h"
#include "zuxlatorlua/ScriptedXlator.h"
#include "zuxlatorlua/Settings.h"

// Named on the link line (-u) so that the linker keeps this object, which
// nothing else refers to, out of the static core.
extern "C" const int zuxlatorlua_registration = [] {
  zuxlator::installScriptedXlator(&zuxlatorlua::createScriptedXlator, zuxlatorlua::kSettingsJson);
  return 1;
}();
