/*
 * Runs ScanStatementByTemplate over template and statement text pairs and checks three results:
 * the return code, the variables reached through the outputs array, and the messages recorded. The
 * fixture routes program messages into its own sink before each test, so a refused text can be
 * checked by its exact message. Outputs are preset to values the text does not give, which lets a
 * test tell an untouched variable from a stored one. The last test rewrites one template buffer in
 * place to check that the scan follows its current text.
 */
#include "netlist/statement_template.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/message_subjects.h"
#include "core/recording_message_sink.h"

namespace {

constexpr const char* kDelayLine = "<[Z0=%f][TD=%f]>";
// A bracketed item may be missing from the text. OFF is matched as a bare keyword and its %d
// output then receives 1, while the unnamed %g takes a plain number.
constexpr const char* kAreaOffIc = "<[%g][OFF%d][IC=%g]>";
// The nested brackets after IC let the list stop early: one, two or three comma-separated values
// fit.
constexpr const char* kMosfet =
    "<[M=%g][L=%t][W=%t][AD=%g][AS=%g][PD=%g][PS=%g][NRD=%g][NRS=%g][NRB=%g][NRG=%g][OFF%d][IC=%g[,%g[,%g]]]>";

// Supplies the name that ends each expected message as "Part:\tM1".
class NamedPart : public MessageComponent {
 public:
  std::optional<std::string> PartName() const override { return "M1"; }
  int ScopeIndex() const override { return -1; }
};

class StatementTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  // The sink is a member of the fixture, so the routes are reset while it still exists.
  void TearDown() override { ResetMessageRoutes(); }

  RecordingMessageSink sink_;
  NamedPart part_;
};

TEST_F(StatementTemplateTest, RegionItemsMayComeInAnyOrder) {
  for (const char* text : {"Z0=50 TD=10N", "TD=10N Z0=50", "td=10n z0=50"}) {
    double z0 = -1;
    double td = -1;
    const std::array<TemplateOutput, 2> outputs{&z0, &td};
    EXPECT_EQ(ScanStatementByTemplate(&part_, kDelayLine, text, outputs), kOk) << text;
    EXPECT_EQ(z0, 50) << text;
    // 10N is scaled to 10e-9, so the comparison allows for rounding, unlike the plain 50 above.
    EXPECT_DOUBLE_EQ(td, 10e-9) << text;
  }
  EXPECT_TRUE(sink_.Messages().empty());
}

TEST_F(StatementTemplateTest, AbsentItemsLeaveTheirOutputsAlone) {
  struct Case {
    const char* text;
    double area;
    int32_t off;
    double ic;
  };
  // -1 marks an output that must keep its preset value. In the last row the unnamed area follows
  // IC=0.7 and is still found.
  const Case cases[] = {
      {"", -1, -1, -1},
      {"2.5", 2.5, -1, -1},
      {"OFF", -1, 1, -1},
      {"IC=0.7", -1, -1, 0.7},
      {"3 IC=0.7 OFF", 3, 1, 0.7},
      {"IC=0.7 2", 2, -1, 0.7},
  };
  for (const Case& c : cases) {
    double area = -1;
    int32_t off = -1;
    double ic = -1;
    const std::array<TemplateOutput, 3> outputs{&area, &off, &ic};
    EXPECT_EQ(ScanStatementByTemplate(&part_, kAreaOffIc, c.text, outputs), kOk) << c.text;
    EXPECT_EQ(area, c.area) << c.text;
    EXPECT_EQ(off, c.off) << c.text;
    EXPECT_EQ(ic, c.ic) << c.text;
  }
}

TEST_F(StatementTemplateTest, MosfetInstanceParameters) {
  double m = 0;
  TemplateGivenValue l;
  TemplateGivenValue w;
  TemplateGivenValue unused_ad_given;
  std::array<double, 8> areas{};
  areas.fill(-1);
  int32_t off = 0;
  std::array<double, 3> ic{-1, -1, -1};
  // Outputs pair with the template's conversions by position, 15 of each: M, L, W, the eight from
  // AD to NRG, OFF, then three for IC. Each %t takes a TemplateGivenValue, which also records that
  // the value was given.
  const std::array<TemplateOutput, 15> outputs{&m,        &l,        &w,        &areas[0], &areas[1],
                                               &areas[2], &areas[3], &areas[4], &areas[5], &areas[6],
                                               &areas[7], &off,      &ic[0],    &ic[1],    &ic[2]};
  ASSERT_EQ(ScanStatementByTemplate(&part_, kMosfet, "M=2 L=1U W=10U OFF IC=1,2", outputs), kOk);
  EXPECT_EQ(m, 2);
  EXPECT_DOUBLE_EQ(l.value, 1e-6);
  EXPECT_EQ(l.given, 1);
  EXPECT_DOUBLE_EQ(w.value, 10e-6);
  EXPECT_EQ(w.given, 1);
  EXPECT_EQ(areas, (std::array<double, 8>{-1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(off, 1);
  // IC=1,2 fills two of the three places and the third keeps -1.
  EXPECT_EQ(ic, (std::array<double, 3>{1, 2, -1}));
  (void)unused_ad_given;
}

TEST_F(StatementTemplateTest, TextThatDoesNotFitIsReported) {
  struct Case {
    const char* templateText;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {kDelayLine, "XX=1", "Extra text 'XX=1' found.\nPart:\tM1"},
      {kDelayLine, "Z0=50 TD=1N 7", "Extra text '7' found.\nPart:\tM1"},
      {kDelayLine, "Z0 50", "Expecting '=' but found '50'.\nPart:\tM1"},
      {"Z0=%f", "TD=1", "Expecting 'Z0' but found 'TD'.\nPart:\tM1"},
      {"Z0=%f TD=%f", "Z0=1", "Expecting 'TD'.\nPart:\tM1"},
      // A template whose brackets do not pair is refused before it is scanned (a "]" before
      // its "[" used to loop for ever).
      {"] [Z0=%f", "Z0=1", "The parameter template '] [Z0=%f' is malformed: its brackets do not pair.\nPart:\tM1"},
      {"<[Z0=%f>]", "Z0=1", "The parameter template '<[Z0=%f>]' is malformed: its brackets do not pair.\nPart:\tM1"},
      {"[Z0=%f", "Z0=1", "The parameter template '[Z0=%f' is malformed: its brackets do not pair.\nPart:\tM1"},
  };
  for (const Case& c : cases) {
    double a = 0;
    double b = 0;
    const std::array<TemplateOutput, 2> outputs{&a, &b};
    // The sink accumulates over the loop, so each case is measured from its own starting count and
    // must add exactly one message.
    const size_t before = sink_.Messages().size();
    EXPECT_EQ(ScanStatementByTemplate(&part_, c.templateText, c.text, outputs), kErrorReported) << c.text;
    ASSERT_EQ(sink_.Messages().size(), before + 1) << c.text;
    EXPECT_EQ(sink_.Messages().back().text, c.message) << c.text;
  }
}

TEST_F(StatementTemplateTest, ABadValueInARegionIsReportedNotStoredAsZero) {
  double z0 = 75;
  double td = 0;
  const std::array<TemplateOutput, 2> outputs{&z0, &td};
  EXPECT_EQ(ScanStatementByTemplate(&part_, kDelayLine, "Z0=(1+) TD=1N", outputs), kErrorReported);
  // The malformed expression (1+) must leave the earlier 75 in place.
  EXPECT_EQ(z0, 75);
  ASSERT_EQ(sink_.Messages().size(), 1u);
}

TEST_F(StatementTemplateTest, ASemicolonEndsTheInput) {
  double z0 = 0;
  double td = 0;
  const std::array<TemplateOutput, 2> outputs{&z0, &td};
  EXPECT_EQ(ScanStatementByTemplate(&part_, kDelayLine, "Z0=50 ; TD=1N", outputs), kOk);
  EXPECT_EQ(z0, 50);
  // TD=1N stands after the semicolon, so it is neither stored nor reported as extra text.
  EXPECT_EQ(td, 0);
}

}  // namespace

namespace {

TEST_F(StatementTemplateTest, TemplatesReusedOrRewrittenInPlaceScanByTheirPresentText) {
  // One buffer rewritten with ten templates, each reading one keyword's value (K<k>=%g), and then
  // with earlier ones again: a scan follows the template's text as it stands, not one split from
  // an earlier text at that address.
  std::string buffer;
  // The closing 0, 9, 0 returns to templates already scanned. All of them are nine characters
  // long, so only the digit tells them apart.
  for (const int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 9, 0}) {
    buffer = "<[K" + std::to_string(k) + "=%g]>";
    double value = -1;
    const std::array<TemplateOutput, 1> outputs{&value};
    // The value is k + 1, so each template expects a different number: K0=1 gives 1 and K9=10
    // gives 10.
    const std::string text = "K" + std::to_string(k) + "=" + std::to_string(k + 1);
    EXPECT_EQ(ScanStatementByTemplate(&part_, buffer, text, outputs), kOk) << buffer;
    EXPECT_EQ(value, k + 1) << buffer;
    // Another template's keyword is extra text under this one.
    const std::string other = "K" + std::to_string((k + 1) % 10) + "=1";
    // The modulo wraps the last keyword round: under the K9 template the text is K0=1, which must
    // be refused although K0 was accepted earlier.
    EXPECT_EQ(ScanStatementByTemplate(&part_, buffer, other, outputs), kErrorReported) << buffer;
  }
}

}  // namespace
