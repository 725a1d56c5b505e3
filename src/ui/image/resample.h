#pragma once
// Making a picture of another size from a picture: by area, for the pictures
// of a screen whose device pixel ratio lies between the sizes the art is
// drawn at.
#include <cstdint>

#include "ui/image_record.h"

namespace nelvo {

// Makes `out` a `width` x `height` picture of `source`'s depth (32 or 24
// bits) in which every pixel is the average of the part of `source` it
// covers, each source pixel weighed by how much of it lies under the pixel
// (and, for colour, by its alpha, so a transparent pixel's colour never
// bleeds into its neighbours). A picture made smaller keeps its edges as
// crisp as the smaller grid allows; one made to its own size is an exact
// copy. False, with `out` empty, for an empty source or a size createImage32
// refuses.
bool resampleByArea(const ImageRecord& source, int32_t width, int32_t height, ImageRecord& out);

}  // namespace nelvo
