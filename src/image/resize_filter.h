// The filters of ImageBuffer::resize.
#pragma once

enum ResizeFilter : int {
  RESIZE_NEAREST = 0,
  RESIZE_BILINEAR = 1,
  RESIZE_BICUBIC = 2,
};
