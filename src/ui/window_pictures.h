#pragma once
// The pictures of the main window and its controls, loaded once at start-up
// from the program folder and read by the window's paint on its thread.
#include <array>
#include <map>

#include "ui/image_record.h"

namespace nelvo {

// An image button (the mode buttons, help and close): at rest, under the
// mouse (also the top layer while in use), and the frame under it in use.
struct GraphButtonPictures {
    ImageRecord normal;
    ImageRecord active;
    ImageRecord select;
};

// Apply, Cancel and Default: enabled, pressed, disabled.
struct SystemButtonPictures {
    ImageRecord enable;
    ImageRecord doing;
    ImageRecord disable;
};

struct CheckBoxPictures {
    ImageRecord unchecked;
    ImageRecord checked;
    ImageRecord disabled;
};

// A slider's track and its thumb when enabled and when disabled.
struct SliderPictures {
    ImageRecord background;
    ImageRecord thumb;
    ImageRecord disabledThumb;
};

// The picture slots of an image static (the power-source icon has ten).
inline constexpr int kImageStaticSlots = 13;
struct ImageStaticPictures {
    std::array<ImageRecord, kImageStaticSlots> images;
};

// Every picture the window draws. The three system buttons, the check boxes
// and the sliders each load the same files, so each set is held once.
struct WindowPictures {
    ImageRecord background;
    std::map<int, GraphButtonPictures> graphButtons;  // 1000..1005, 1046
    SystemButtonPictures systemButton;
    CheckBoxPictures checkBox;
    SliderPictures slider;
    std::map<int, ImageStaticPictures> imageStatics;  // 1047..1049, 1053..1059
    // The scale every picture's twin (ImageRecord::atScale) is made for; 1
    // when there are none.
    double scale = 1.0;
    // The background file could not be loaded: a plain one stands in.
    bool plainBackground = false;

    // Null for a control that has no pictures of that kind.
    const GraphButtonPictures* graphButton(int id) const;
    const ImageStaticPictures* imageStatic(int id) const;
};

// The shipped background's size: the window's when its background is missing.
inline constexpr int32_t kPlainBackgroundWidth = 781;
inline constexpr int32_t kPlainBackgroundHeight = 484;

// Loads every picture from "image\" and "img\" under the program folder (the
// current directory). A picture that is missing or unreadable stays empty and
// is never drawn; so does one over the size limit or past what is left of the
// pictures' budget (kPictureBudgetBytes), each said in the log. A background
// that cannot be loaded is said in the log (and so on standard error) and
// replaced by a plain one of the shipped background's size, so the window
// still has its size and is painted.
void loadWindowPictures(WindowPictures& pictures);

// Gives every loaded picture its twin at `scale` (a screen's device pixel
// ratio), or none at 1. The twin is drawn from the "@2x" file beside the
// picture ("img\\CPU@2x.bmp"), which the art has at twice the size: as it is
// at 2, made smaller by area between 1 and 2 (a sharper picture than a
// larger one made from the 1x), larger by area above 2. A twin file that is
// missing, unreadable or not twice the size is said in the log, and the
// picture is enlarged pixel by pixel instead (sharp, never blurred); so is
// the plain background. The ratio is taken through windowScaleFor.
void scaleWindowPictures(WindowPictures& pictures, double scale);

// The scale the window is painted at on a screen of `ratio`: the ratio
// itself, with ratios below 1 (and nonsense) counting as 1 and above 4 as 4.
double windowScaleFor(double ratio);

// The main window's pictures; loaded by start-up, read on the window's thread.
WindowPictures& windowPictures();

// The size a button takes when it is attached: its rest picture's (the
// enabled picture's for Apply, Cancel and Default), 0 x 0 when that picture
// is missing. Applies to every button of the model.
void fitButtonsToPictures(const WindowPictures& pictures);

}  // namespace nelvo
