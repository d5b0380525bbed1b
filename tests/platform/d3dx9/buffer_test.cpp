/*
 * Checks that buffers from D3DXCreateBuffer and makeTextBuffer have the asked size, the right
 * contents and a working reference count.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx9/buffer_impl.h"
#include "platform/d3dx9/d3dx9.h"

namespace {

TEST(Buffer, CreateGivesZeroedBytesOfTheAskedSize) {
  LPD3DXBUFFER buffer = nullptr;
  ASSERT_EQ(D3DXCreateBuffer(40, &buffer), S_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetBufferSize(), 40u);
  const unsigned char* bytes = static_cast<const unsigned char*>(buffer->GetBufferPointer());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // A new buffer holds one reference, so the second Release reaches 0 and the pointer is dead from
  // there on.
  EXPECT_EQ(buffer->AddRef(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);
  EXPECT_EQ(buffer->Release(), 0u);
  EXPECT_EQ(D3DXCreateBuffer(4, nullptr), E_INVALIDARG);
}

TEST(Buffer, TextBufferKeepsTheTerminatingZero) {
  ID3DXBuffer* text = d3dx9::makeTextBuffer("line 1\nline 2");
  ASSERT_NE(text, nullptr);
  // 13 characters, the newline among them, plus the zero.
  EXPECT_EQ(text->GetBufferSize(), 14u);
  EXPECT_STREQ(static_cast<const char*>(text->GetBufferPointer()), "line 1\nline 2");
  text->Release();
}

}  // namespace
