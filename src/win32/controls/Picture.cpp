// SPDX-License-Identifier: MIT
#include "Picture.h"

#include <objbase.h>
#include <wincodec.h>

#include <utility>

#include "Exception.h"
#include "WideText.h"

namespace {

// Holds one COM reference and releases it when it goes out of scope, so each early throw in
// fromResource leaves no interface behind. Copying is deleted, so no reference is released twice.
template <class Interface>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_ != nullptr) {
            p_->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // Hands the empty slot to a creating call. Here it is only used on a fresh pointer, so nothing
    // held is overwritten.
    Interface** out() { return &p_; }
    Interface* operator->() const { return p_; }
    Interface* get() const { return p_; }

  private:
    Interface* p_ = nullptr;
};

// Every failure of fromResource ends here, with a message that names the resource and the reason.
[[noreturn]] void cannotRead(const wchar_t* name, const char* why) {
    throw lreset::Exception("The picture " + lreset::narrow(name) + " cannot be read: " + why);
}

}  // namespace

Picture Picture::fromResource(HINSTANCE module, const wchar_t* name) {
    // Each step runs only if the one before it succeeded. Any gap leaves data null or size 0,
    // which ends in the same error below.
    const HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = found != nullptr ? SizeofResource(module, found) : 0;
    if (data == nullptr || size == 0) {
        cannotRead(name, "it is not among the program's resources");
    }

    // Needs COM started on this thread (TApplication::Initialize); without it CoCreateInstance
    // fails and the read throws.
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())))) {
        cannotRead(name, "no picture decoder is available");
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The || chain stops at the first failure, so no later step uses an interface that was never
    // created. The stream reads the resource in place, hence the const_cast. Only frame 0 is
    // decoded, and it is converted to premultiplied 32-bit BGRA to match the DIB below.
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) ||
        FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        cannotRead(name, "its data is not a picture the decoder knows");
    }
    UINT width = 0;
    UINT height = 0;
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) {
        cannotRead(name, "it has no pixels");
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes row 0 the top, the same row order WIC copies in. So CopyPixels
    // writes straight into the bits, and pixel() indexes them as y * width + x.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // From here the picture owns the bitmap, so a throw below deletes it through the destructor.
    Picture picture;
    picture.bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (picture.bitmap_ == nullptr) {
        cannotRead(name, "there is no memory for its bitmap");
    }
    picture.bits_ = static_cast<const std::uint32_t*>(bits);
    picture.width_ = static_cast<int>(width);
    picture.height_ = static_cast<int>(height);
    // 4 bytes per pixel with no padding. A 32-bit DIB row is already DWORD-aligned, so this
    // matches the section's own layout; a width of 100 gives 400 bytes per row and 400 * height
    // bytes in all.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        cannotRead(name, "its data is damaged");
    }
    // Completes this thread's pending GDI work before the picture is handed on.
    GdiFlush();
    return picture;
}

Picture::~Picture() {
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
}

// The source is left empty, so its destructor deletes nothing.
Picture::Picture(Picture&& other) noexcept
    : bitmap_(std::exchange(other.bitmap_, nullptr)),
      bits_(std::exchange(other.bits_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
    if (this != &other) {
        // The old contents move into gone, whose destructor deletes the old bitmap when the block
        // ends. Self-assignment is skipped because it would delete the bitmap being kept.
        Picture gone(std::move(*this));
        bitmap_ = std::exchange(other.bitmap_, nullptr);
        bits_ = std::exchange(other.bits_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

// Reads the section's memory directly, one uint32 per pixel. With width 4, (1, 2) is index 2 * 4 +
// 1 = 9.
std::uint32_t Picture::pixel(int x, int y) const {
    if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

void Picture::draw(HDC target, int left, int top) const {
    if (bitmap_ == nullptr) {
        return;
    }
    const HDC source = CreateCompatibleDC(target);
    const HGDIOBJ old = SelectObject(source, bitmap_);
    // Constant alpha 255 together with AC_SRC_ALPHA applies each pixel's own premultiplied alpha
    // unchanged, which is why the bits are PBGRA.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, left, top, width_, height_, source, 0, 0, width_, height_, blend);
    // The bitmap is selected out before the DC goes, so the destructor can still delete it.
    SelectObject(source, old);
    DeleteDC(source);
}
