/*
 * Checks that view names and view values map onto each other. Each value below DemoView::Count
 * goes to its name and back, names must be distinct and fit the console's word characters, and
 * near misses must be refused without touching the output.
 */
#include "demo/demo_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

TEST(DemoViews, EveryNameIsOneConsoleWordAndFindsItsView) {
  std::set<std::string> seen;
  for (int i = 0; i < static_cast<int>(DemoView::Count); i++) {
    DemoView view = static_cast<DemoView>(i);
    const char* name = demoViewName(view);
    ASSERT_GT(std::strlen(name), 0u);
    for (const char* c = name; *c != '\0'; c++) {
      EXPECT_TRUE((*c >= 'a' && *c <= 'z') || *c == '_') << name;
    }
    EXPECT_TRUE(seen.insert(name).second) << name << " named twice";
    // Starts at a value that no pass of the loop expects, so a lookup that returns true without
    // writing fails the comparison.
    DemoView found = DemoView::Count;
    ASSERT_TRUE(findDemoView(name, &found)) << name;
    EXPECT_EQ(found, view);
  }
  EXPECT_STREQ(demoViewName(DemoView::Lit), "lit");
  EXPECT_STREQ(demoViewName(DemoView::ExactSelfShadow), "exact_self_shadow");
  EXPECT_STREQ(demoViewName(DemoView::DistanceCube), "distance_cube");
}

TEST(DemoViews, LookupIgnoresCaseAndRejectsOtherNames) {
  DemoView found = DemoView::Lit;
  EXPECT_TRUE(findDemoView("Self_Shadow", &found));
  EXPECT_EQ(found, DemoView::SelfShadow);

  const char* wrong[] = {"", "self", "self_shadows", " lit", "lit ", "exact"};
  for (const char* name : wrong) {
    // Set again for each name, so a wrong write is reported for the name that caused it.
    found = DemoView::Normals;
    EXPECT_FALSE(findDemoView(name, &found)) << '"' << name << '"';
    EXPECT_EQ(found, DemoView::Normals) << "a failed lookup leaves the output alone";
  }
  EXPECT_FALSE(findDemoView(nullptr, &found));
  EXPECT_STREQ(demoViewName(DemoView::Count), "unknown");
}
