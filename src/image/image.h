// The image library: 2D and volume images in a fixed set of pixel formats,
// DDS, PNG and TGA files, processing, and loading and saving by file name.
#pragma once

#include "image/image_buffer.h"
#include "image/image_file.h"
#include "image/image_processing.h"
#include "image/pixel_format.h"
#include "image/resize_filter.h"
#include "image/volume_buffer.h"
