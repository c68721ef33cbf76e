// A back buffer shown in an X window through the shared-memory extension (or a
// plain image where the server cannot share memory with us).
#pragma once

#include <cstdint>
#include <memory>

struct _XDisplay;

namespace velk {

class XBackBuffer {
public:
    XBackBuffer();
    XBackBuffer(const XBackBuffer&) = delete;
    XBackBuffer& operator=(const XBackBuffer&) = delete;
    ~XBackBuffer();

    // Makes width × height words 0x00RRGGBB, black, for the X window `window`
    // (the window itself is not touched).
    // They can be shown only when the window is 24 or 32 bits deep; otherwise
    // they are memory only. False if no memory could be had.
    bool create(_XDisplay* display, unsigned long window, int width, int height);
    // Frees the buffer; show() does nothing afterwards.
    void free();
    // The first pixel of row 0; rows follow each other without gaps.
    std::uint32_t* pixels() const;
    int width() const;
    int height() const;
    // Trades buffers with other.
    void swap(XBackBuffer& other) { image_.swap(other.image_); }
    // Copies the whole buffer to the window and waits until the server has it.
    void show();

private:
    struct Image;
    std::unique_ptr<Image> image_;
};

}  // namespace velk
