// SPDX-License-Identifier: MIT
// Texts for the hive's result codes, worded as the operating system words them.
#include "Hive.h"

namespace lreset {

// Maps each result code to a fixed lower-case sentence through one switch, with a case for every
// code from kSuccess to kCancelled. A value that matches none of these cases, such as an integer
// cast to RegStatus, leaves the switch and gets "unknown error". Every text returned is a string
// literal, so the pointer stays valid for the life of the program and the caller must not free it.
const char* describe(RegStatus status) {
    switch (status) {
        case RegStatus::kSuccess:
            return "the operation completed successfully";
        case RegStatus::kNotFound:
            return "the system cannot find the key or value specified";
        case RegStatus::kAccessDenied:
            return "access is denied";
        case RegStatus::kInvalidHandle:
            return "the handle is invalid";
        case RegStatus::kNotSupported:
            return "the request is not supported";
        case RegStatus::kInvalidParameter:
            return "the parameter is incorrect";
        case RegStatus::kBadPathName:
            return "the specified path is invalid";
        case RegStatus::kMoreData:
            return "more data is available";
        case RegStatus::kNoMoreItems:
            return "no more data is available";
        case RegStatus::kBusy:
            return "the settings store is in use by another program";
        case RegStatus::kDiskFull:
            return "the disk is full";
        case RegStatus::kHiveCorrupt:
            return "the settings store is damaged or not a settings store";
        case RegStatus::kHiveIoFailed:
            return "the settings store could not be read or written";
        case RegStatus::kKeyDeleted:
            return "the key has been marked for deletion";
        case RegStatus::kCancelled:
            return "the operation was canceled by the user";
    }
    return "unknown error";
}

}  // namespace lreset
