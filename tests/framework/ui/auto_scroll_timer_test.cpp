/*
 * Hands cursor positions to an AutoScrollTimer over a bare widget and records the mouse moves that
 * come back. The pane layout, the active pane and the receiver of the moves are lambdas, so no
 * document view is needed. One test calls Tick directly; the other lets the timer run against the
 * real cursor.
 */
#include "framework/ui/auto_scroll_timer.h"

#include <memory>
#include <vector>

#include <QCursor>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

// A view of 200 by 100 pixels split into two panes side by side; pane 0 is active during the
// drag, and every mouse move handed to the view is recorded.
class DraggingView : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    holder_ = std::make_unique<QWidget>();
    holder_->resize(200, 100);
    holder_->move(40, 30);
    holder_->show();
  }

  // The lambdas capture the fixture, so a timer built from them must not outlive it; the tests
  // keep theirs as locals.
  AutoScrollTimer::View Hooks() {
    return {[this] { return active_pane_; },
            [](int pane) { return pane == 0 ? QRect(0, 0, 100, 100) : QRect(100, 0, 100, 100); },
            [this](Qt::MouseButtons buttons, QPoint point) {
              EXPECT_EQ(buttons, Qt::LeftButton);
              moves_.push_back(point);
            }};
  }

  std::unique_ptr<QWidget> holder_;
  int active_pane_ = 0;
  std::vector<QPoint> moves_;
};

TEST_F(DraggingView, OnlyACursorOutsideTheActivePaneLessItsBorderContinuesTheDrag) {
  AutoScrollTimer timer(*holder_, Hooks());
  struct Case {
    QPoint cursor;
    bool moves;
  };
  // Pane 0 covers 0 to 99 both ways, and its outermost pixel counts as outside: 1 and 98 stay
  // quiet, 0 and 99 move.
  for (const Case& c : {Case{{50, 50}, false}, Case{{1, 1}, false}, Case{{98, 98}, false}, Case{{0, 50}, true},
                        Case{{99, 50}, true}, Case{{50, 99}, true}, Case{{150, 50}, true}, Case{{-20, -5}, true}}) {
    moves_.clear();
    timer.Tick(c.cursor);
    EXPECT_EQ(moves_.size(), c.moves ? 1U : 0U) << c.cursor.x() << "," << c.cursor.y();
    if (!moves_.empty()) {
      EXPECT_EQ(moves_[0], c.cursor);
    }
  }
  // Without an active pane every tick moves.
  active_pane_ = 7;
  moves_.clear();
  timer.Tick({50, 50});
  EXPECT_EQ(moves_.size(), 1U);
}

TEST_F(DraggingView, TheTimerTicksEveryHalfSecondWhileItRuns) {
  AutoScrollTimer timer(*holder_, Hooks());
  QCursor::setPos(holder_->mapToGlobal(QPoint(150, 40)));
  timer.Start();
  EXPECT_TRUE(timer.Running());
  WaitWhileEventsRun(1200);
  timer.Stop();
  EXPECT_FALSE(timer.Running());
  ASSERT_GE(moves_.size(), 1U);
  // Two half-second ticks fit into 1200 ms; the range of 1 to 3 allows for an uneven event loop.
  EXPECT_LE(moves_.size(), 3U);
  EXPECT_EQ(moves_[0], QPoint(150, 40));
  const size_t ticks = moves_.size();
  WaitWhileEventsRun(600);
  EXPECT_EQ(moves_.size(), ticks);
}

}  // namespace
