// SPDX-License-Identifier: MIT
#pragma once

#define IDD_SAMPLE 100
#define IDC_GAUGE 101
#define IDC_TRACK 102
