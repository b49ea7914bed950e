// SPDX-License-Identifier: MIT
#pragma once
// The version text an installed driver leaves in
// C:\ZU-RT\SYSTEM\shared\zuVarnok\version\<driver name>.txt.
#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace zuvarnok {

// The whole file, line ends included; -1074097807 without a context when
// it is missing or refused for what it is (not regular, too large); -52006
// naming it and the errno when it is there but cannot be opened or read.
void readDriverVersion(const char* driverName, zuhtl::BasicString& out, zuerr::Status& status);

}  // namespace zuvarnok
