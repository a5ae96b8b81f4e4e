#ifndef RITORNEL_XPIXELS_H
#define RITORNEL_XPIXELS_H

// What the tests of the plugins' window see of it on the X server of
// DISPLAY, through the host's own connection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

// The host's connection, open before anything plays, as a host with a
// window of its own has it. (The plugin window's first connection of the
// process, opened while another thread runs the plugin, fails on this
// machine's Xlib.)
inline Display *hostDisplay()
{
    static Display *display = XOpenDisplay(nullptr);
    return display;
}

// Pixels of a window, its children's included, of one colour; -1 for none.
inline int pixelsOfColour(Window window, unsigned r, unsigned g, unsigned b)
{
    Display *display = hostDisplay();
    XWindowAttributes a;
    if (!display || !XGetWindowAttributes(display, window, &a)) return -1;
    XImage *image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return -1;
    int found = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            found += ((p >> 16) & 0xff) == r && ((p >> 8) & 0xff) == g && (p & 0xff) == b;
        }
    XDestroyImage(image);
    return found;
}

// The window's waveform colour.
inline int waveformPixels(Window window) { return pixelsOfColour(window, 94, 200, 190); }

// Idles a window as a host does for a fifth of a second: it takes the last
// frame, asks to be drawn and is drawn.
template <typename Idle>
void settle(Idle idle)
{
    for (int i = 0; i < 10; ++i) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

#endif
