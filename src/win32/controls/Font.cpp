// SPDX-License-Identifier: MIT
#include "Font.h"

namespace {

// Faces with a bold and italic of their own, nearest to MS Sans Serif first: at this height
// DejaVu Sans is as tall and about as wide, Liberation Sans and Arial a little narrower. Wine 8
// reports a synthesised bold italic, such as Tahoma's, as bold, but draws it as thin as the
// regular italic.
constexpr const wchar_t* kStandIns[] = {L"DejaVu Sans", L"Liberation Sans", L"Arial"};

HFONT create(const wchar_t* face, int height, int weight, bool italic) {
    return CreateFontW(height, 0, 0, 0, weight, italic ? TRUE : FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

// Whether `font`, as the platform realises it, has the weight and slant asked for and, when
// `face` is given, is that face: a face the platform lacks resolves to another one silently.
bool realises(HFONT font, int weight, bool italic, const wchar_t* face) {
    const HDC context = CreateCompatibleDC(nullptr);
    if (context == nullptr) {
        return false;
    }
    const HGDIOBJ old = SelectObject(context, font);
    TEXTMETRICW metrics{};
    wchar_t realised[LF_FACESIZE] = {};
    const bool measured = GetTextMetricsW(context, &metrics) != FALSE &&
                          GetTextFaceW(context, LF_FACESIZE, realised) > 0;
    SelectObject(context, old);
    DeleteDC(context);
    return measured && metrics.tmWeight >= weight && (metrics.tmItalic != 0) == italic &&
           (face == nullptr || lstrcmpiW(realised, face) == 0);
}

}  // namespace

Font::Font(const Description& description) {
    const int weight = description.bold ? FW_BOLD : FW_NORMAL;
    const bool italic = description.italic;
    font_ = create(description.face.c_str(), description.height, weight, italic);
    if (font_ == nullptr || realises(font_, weight, italic, nullptr)) {
        return;
    }
    for (const wchar_t* face : kStandIns) {
        const HFONT standIn = create(face, description.height, weight, italic);
        if (standIn != nullptr && realises(standIn, weight, italic, face)) {
            DeleteObject(font_);
            font_ = standIn;
            return;
        }
        if (standIn != nullptr) {
            DeleteObject(standIn);
        }
    }
}

Font::~Font() {
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
}
