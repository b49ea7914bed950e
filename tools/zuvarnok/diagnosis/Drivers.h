// SPDX-License-Identifier: MIT
#pragma once
// drivers: the driver names the registration files declare, with what each
// registration says about them.
namespace zucli {

int driversCommand(bool json, bool headings);

}  // namespace zucli
