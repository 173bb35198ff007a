#pragma once
// What the scene sees of the form TBasic: the back buffer's lock and unlock,
// the sprite blit, the pixel order and the result check. The scene includes
// only this; the names are the form's own.

#include <cstdint>

#include "DDraw/DDraw.h"

namespace MainUnt7 {

class TBasicView {
public:
    // Red and blue trade places: the display's red is byte 0 of a pixel.
    bool SwapRB = false;
    // The back buffer while LockBack holds it; lpSurface is null otherwise.
    DDraw::DDSURFACEDESC LockDesc;

    // Returns whether a lock of the back buffer is held; when it is not,
    // nothing may be written through LockDesc.
    virtual bool LockBack() = 0;
    virtual void UnlockBack() = 0;
    // One colour-keyed BltFast of a sprite sheet rectangle to (x, y) of the
    // back buffer; DD_OK without doing anything when there is no back buffer.
    virtual DDraw::HRESULT BltSprite(int32_t x, int32_t y, const DDraw::RECT& source) = 0;
    // False when the call that gave the result must be made again.
    virtual bool CheckResult(DDraw::HRESULT result) = 0;

protected:
    ~TBasicView() = default;
};

// The form as the scene sees it; null while there is none.
TBasicView* BasicView();

// Makes a DirectDraw call again until CheckResult accepts its result, which
// it gives back.
template <class Call>
DDraw::HRESULT RetryUntilChecked(TBasicView& view, Call call) {
    DDraw::HRESULT result;
    do {
        result = call();
    } while (!view.CheckResult(result));
    return result;
}

}  // namespace MainUnt7
