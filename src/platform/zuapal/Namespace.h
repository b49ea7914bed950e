// SPDX-License-Identifier: MIT
#pragma once
// The platform layer's namespace and its short name.
namespace nZUVARNOK100::nZUAPAL000 {}
namespace zuapal = nZUVARNOK100::nZUAPAL000;
