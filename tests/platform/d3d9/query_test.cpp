// Event queries: they report the device's work finished, never before.
#include <chrono>

#include "support/device_fixture.h"

namespace {

// Polls with D3DGETDATA_FLUSH as a caller waiting for the device does;
// S_FALSE only when the device is still not done after ten seconds.
HRESULT pollUntilDone(IDirect3DQuery9* query, BOOL& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  HRESULT result;
  do {
    done = FALSE;
    result = query->GetData(&done, sizeof done, D3DGETDATA_FLUSH);
  } while (result == S_FALSE && std::chrono::steady_clock::now() < deadline);
  return result;
}

TEST_F(DeviceTest, OnlyEventQueriesAreOffered) {
  EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);
  constexpr auto kOcclusion = static_cast<D3DQUERYTYPE>(9);
  IDirect3DQuery9* query = reinterpret_cast<IDirect3DQuery9*>(1);
  EXPECT_EQ(device->CreateQuery(kOcclusion, &query), D3DERR_NOTAVAILABLE);

  ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->GetType(), D3DQUERYTYPE_EVENT);
  EXPECT_EQ(query->GetDataSize(), sizeof(BOOL));
  EXPECT_EQ(query->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL) << "an event has no beginning";
  char tooSmall = 0;
  EXPECT_EQ(query->GetData(&tooSmall, sizeof tooSmall, 0), D3DERR_INVALIDCALL);
  query->Release();
}

TEST_F(DeviceTest, AnEventQueryIsDoneOnceTheDrawsBeforeItAre) {
  IDirect3DQuery9* query = nullptr;
  ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  BOOL done = FALSE;
  EXPECT_EQ(query->GetData(&done, sizeof done, 0), S_OK) << "nothing issued, nothing to wait for";

  useVertexColor();
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  for (int round = 0; round < 3; ++round) {
    D3DCOLOR color = round % 2 ? 0xFF00FF00 : 0xFFFF0000;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // Many overlapping rectangles, so the work is still running when the
    // query is issued.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(drawRect(0, 0, kWidth, kHeight, color), D3D_OK);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    ASSERT_EQ(pollUntilDone(query, done), S_OK) << "round " << round;
    EXPECT_EQ(done, TRUE);
    std::vector<DWORD> pixels = readBackBuffer();
    EXPECT_TRUE(colorNear(at(pixels, kWidth, kWidth / 2, kHeight / 2), color, 0)) << "round " << round;
    // Once done, it stays done until issued again.
    EXPECT_EQ(query->GetData(nullptr, 0, 0), S_OK);
  }
  query->Release();
}

TEST_F(DeviceTest, QueriesIssuedOverAndOverWithoutPollingStillReportTheDrawsDone) {
  // Every issue leaves the device a fence to free later; far more than it
  // keeps before it waits for the device once and frees them all.
  IDirect3DQuery9* queries[2] = {};
  for (IDirect3DQuery9*& query : queries) ASSERT_EQ(device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  useVertexColor();
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  for (int round = 0; round < 300; ++round) {
    ASSERT_EQ(drawRect(0, 0, kWidth, kHeight, round % 2 ? 0xFF0000FF : 0xFFFF0000), D3D_OK);
    ASSERT_EQ(queries[round % 2]->Issue(D3DISSUE_END), D3D_OK) << "round " << round;
  }
  BOOL done = FALSE;
  for (IDirect3DQuery9* query : queries) {
    ASSERT_EQ(pollUntilDone(query, done), S_OK);
    EXPECT_EQ(done, TRUE);
  }
  std::vector<DWORD> pixels = readBackBuffer();
  EXPECT_TRUE(colorNear(at(pixels, kWidth, kWidth / 2, kHeight / 2), 0xFF0000FF, 0));
  queries[0]->Release();
  // A query released before the device, and one released after it.
  releaseDevice();
  EXPECT_EQ(queries[1]->GetData(nullptr, 0, 0), D3DERR_DEVICELOST);
  queries[1]->Release();
}

}  // namespace
