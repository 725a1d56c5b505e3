/*
 * Converts between a slider's position and the pixel place of its thumb. Drawing goes from
 * position to rectangle and dragging goes back; both use the same track, thumb size and travel, so
 * a change to one of these shifts both directions together.
 */
#include "ui/slider_thumb.h"

#include <algorithm>

namespace nelvo {

namespace {

constexpr int kTrackLeftInset = 6;
constexpr int kTrackTopInset = 8;
constexpr int kTrackWidthLoss = 14;
constexpr int kTrackHeightLoss = 14;
constexpr int kThumbTopInset = 3;
constexpr int kDefaultThumbWidth = 13;
constexpr int kDefaultThumbHeight = 19;

struct ThumbSize {
    int width;
    int height;
};

// Both sides of the picture must be positive, otherwise the default pair is used whole.
ThumbSize thumbSize(const SliderPictures& pictures) {
    if (pictures.thumb.width > 0 && pictures.thumb.height > 0) return {pictures.thumb.width, pictures.thumb.height};
    return {kDefaultThumbWidth, kDefaultThumbHeight};
}

// How far the thumb's left edge can travel along the track.
int travel(const ControlState& slider, int thumbWidth) {
    // Zero when the track is narrower than the thumb, which then stays at the left end.
    return std::max(0, sliderTrackRect(slider.rect).width - thumbWidth);
}

}  // namespace

ControlRect sliderTrackRect(const ControlRect& r) {
    return {r.x + kTrackLeftInset, r.y + kTrackTopInset, r.width - kTrackWidthLoss, r.height - kTrackHeightLoss};
}

ControlRect sliderThumbRect(const ControlState& slider, const SliderPictures& pictures) {
    const ThumbSize size = thumbSize(pictures);
    const int left = sliderTrackRect(slider.rect).x;
    const long long span = static_cast<long long>(slider.rangeMax) - slider.rangeMin;
    long long offset = 0;
    // An empty or reversed range leaves the offset at 0 and avoids dividing by zero. With 100
    // pixels of travel and range 0 to 15, position 7 gives 700 / 15 = 46.
    if (span > 0) {
        const long long along = std::clamp<long long>(static_cast<long long>(slider.pos) - slider.rangeMin, 0, span);
        offset = along * travel(slider, size.width) / span;
    }
    return {left + static_cast<int>(offset), slider.rect.y + kThumbTopInset, size.width, size.height};
}

int sliderPosForThumbLeft(const ControlState& slider, const SliderPictures& pictures, int thumbLeft) {
    const long long span = static_cast<long long>(slider.rangeMax) - slider.rangeMin;
    const int length = travel(slider, thumbSize(pictures).width);
    if (span <= 0 || length <= 0) return slider.rangeMin;
    const long long along = std::clamp<long long>(thumbLeft - sliderTrackRect(slider.rect).x, 0, length);
    // Nearest position: round half up.
    return slider.rangeMin + static_cast<int>((along * span * 2 + length) / (2LL * length));
}

int sliderPageSize(const ControlState& slider) {
    const long long span = static_cast<long long>(slider.rangeMax) - slider.rangeMin;
    // Range 0 to 15 gives a page of 3; 0 to 3 would give 0 and is raised to 1.
    return static_cast<int>(std::max<long long>(1, span / 5));
}

}  // namespace nelvo
