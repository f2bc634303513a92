// SPDX-License-Identifier: MIT
// regdump KEY: prints every key and value below HKEY_CURRENT_USER\KEY, read with the registry's
// own calls, one line each:
//   K <path>
//   V <path> <name> <type> <data>
// <path> is the key's path below KEY ("" for KEY itself), <name> the value's name, both as the
// hex of their UTF-8 bytes (so that any character survives a text comparison), <type> the
// registry type in decimal and <data> the hex of the stored bytes. Lines come in the order the
// registry gives them; the caller sorts. Exit status 2 when KEY cannot be opened.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static void put_hex(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        printf("%02X", bytes[i]);
    }
}

static void put_utf8_hex(const wchar_t* text, int units) {
    char utf8[4 * 16384];
    const int size = units == 0 ? 0
                                : WideCharToMultiByte(CP_UTF8, 0, text, units, utf8,
                                                      (int)sizeof utf8, NULL, NULL);
    put_hex((const unsigned char*)utf8, (size_t)size);
}

static int dump(HKEY key, const wchar_t* path) {
    printf("K ");
    put_utf8_hex(path, (int)wcslen(path));
    printf("\n");

    static unsigned char data[1 << 20];
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameUnits = 16384;
        DWORD type = 0;
        DWORD size = sizeof data;
        const LONG rc = RegEnumValueW(key, i, name, &nameUnits, NULL, &type, data, &size);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (rc != ERROR_SUCCESS) {
            fprintf(stderr, "regdump: RegEnumValueW failed: %ld\n", rc);
            return 1;
        }
        printf("V ");
        put_utf8_hex(path, (int)wcslen(path));
        printf(" ");
        put_utf8_hex(name, (int)nameUnits);
        printf(" %lu ", (unsigned long)type);
        put_hex(data, size);
        printf("\n");
    }
    for (DWORD i = 0;; ++i) {
        // Longer than the 255 characters a key name may have: Wine makes longer ones.
        wchar_t name[16384];
        DWORD units = 16384;
        const LONG rc = RegEnumKeyExW(key, i, name, &units, NULL, NULL, NULL, NULL);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (rc != ERROR_SUCCESS) {
            fprintf(stderr, "regdump: RegEnumKeyExW failed: %ld\n", rc);
            return 1;
        }
        HKEY sub;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) {
            fprintf(stderr, "regdump: cannot open a subkey\n");
            return 1;
        }
        const size_t length = wcslen(path) + 1 + wcslen(name) + 1;
        wchar_t* below = malloc(length * sizeof(wchar_t));
        if (below == NULL) {
            return 1;
        }
        swprintf(below, length, path[0] ? L"%ls\\%ls" : L"%ls%ls", path, name);
        const int failed = dump(sub, below);
        free(below);
        RegCloseKey(sub);
        if (failed) {
            return failed;
        }
    }
    return 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: regdump KEY (below HKEY_CURRENT_USER)\n");
        return 1;
    }
    HKEY root;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, argv[1], 0, KEY_READ, &root) != ERROR_SUCCESS) {
        return 2;
    }
    const int failed = dump(root, L"");
    RegCloseKey(root);
    return failed;
}
