// SPDX-License-Identifier: MIT
#pragma once
// Carrying failures between the platform record (tStatus) and the status
// record with its JSON context.
#include "platform/zuapal/tStatus.h"
#include "zuerr/Status.h"

namespace nZUVARNOK100::nZUAPAL000 {

// A failure in `platform` goes into `status` with "file", "line" and
// "component" as far as the record has them; no translator section.
void bridgeIntoStatus(const tStatus& platform, zuerr::Status& status);

// A failure in `status` goes into `platform`, keeping the last 9
// characters of the component and the last 100 of the file.
void bridgeFromStatus(const zuerr::Status& status, tStatus& platform);

}  // namespace nZUVARNOK100::nZUAPAL000
