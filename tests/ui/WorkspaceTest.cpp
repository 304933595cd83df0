// The workspace runs a batch, draws and readies the animation with no window at all.
#include "ui/Workspace.h"
#include "animation/Pump.h"
#include "core/AppError.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <QApplication>

namespace {

class NoWait final : public Pump {
public:
    void processMessages() override {}
    void wait(int) override {}
} noWait;

/// Notes what the batch run tells, and draws or plays as a render does.
class NotingView final : public UnattendedBatchView {
public:
    explicit NotingView(Workspace& workspace)
        : UnattendedBatchView(workspace, noWait)
    {
    }
    void graphCountSet(int graphs) override { told += "count " + std::to_string(graphs) + "; "; }
    void filesNamed(const std::string& file1, const std::string& file2, bool complete) override
    {
        told += "files " + file1 + " " + file2 + (complete ? " complete; " : "; ");
    }
    void scanned(const std::array<ScannedFile, 6>&, int n) override
    {
        told += "scanned " + std::to_string(n) + "; ";
    }
    void coloursChosen() override { told += "colours; "; }
    void showAnimation() override
    {
        told += "animation";
        UnattendedBatchView::showAnimation();
    }
    void showGraphs() override
    {
        told += "graphs";
        UnattendedBatchView::showGraphs();
    }
    std::string told;
};

/// A copy of the examples' batch folder with `batch` as its batch file, the working folder for
/// the life of the object.
class BatchFolder {
public:
    explicit BatchFolder(const std::string& batch)
        : before_(std::filesystem::current_path())
    {
        for (const auto& entry : std::filesystem::directory_iterator(EXAMPLES "/batch/graphs"))
            std::filesystem::copy(entry.path(), folder_.path() / entry.path().filename());
        folder_.write("TDGraphBatch.txt", batch);
        std::filesystem::current_path(folder_.path());
    }
    ~BatchFolder() { std::filesystem::current_path(before_); }
    const TempFolder& folder() const { return folder_; }

private:
    TempFolder folder_;
    std::filesystem::path before_;
};

} // namespace

TEST(Workspace, RunsABatchWithoutAnyWidget)
{
    const struct {
        const char* batch;
        const char* told;
        bool big, small, panels;
    } cases[] = {
        {"2\ncorg40.asg\nclay30.asg\ngrayscale\ngraphs\n",
         "count 2; files corg40.asg clay30.asg complete; scanned 2; colours; graphs", false, true,
         false},
        {"1\nclay30.asg\ngrayscale\ngraphs\n",
         "count 1; files clay30.asg  complete; scanned 1; colours; graphs", true, false, false},
        {"2\ncorg40.asg\nclay30.asg\ngrayscale\nanimation\n",
         "count 2; files corg40.asg clay30.asg complete; scanned 2; colours; animation", false,
         false, true},
    };
    for (const auto& c : cases) {
        BatchFolder folder(c.batch);
        Workspace workspace(1);
        NotingView view(workspace);
        workspace.runBatch(view);
        EXPECT_EQ(view.told, c.told);
        EXPECT_TRUE(QApplication::allWidgets().isEmpty());
        EXPECT_EQ(workspace.bigGraph.shown, c.big) << c.batch;
        EXPECT_EQ(workspace.graph1.shown, c.small) << c.batch;
        EXPECT_EQ(workspace.graph2.shown, c.small) << c.batch;
        EXPECT_EQ(workspace.climateStrip.shown, !c.panels) << c.batch;
        EXPECT_EQ(workspace.panel(1).shown, c.panels) << c.batch;
        EXPECT_EQ(workspace.panel(2).shown, c.panels) << c.batch;
        EXPECT_FALSE(workspace.panel(3).shown) << c.batch;
        EXPECT_TRUE(workspace.key.shown) << c.batch;
        // The one graph reaches down to where the strip stands with two: the strip goes under it.
        EXPECT_EQ(workspace.climateStrip.place().y(), c.big ? 640 : 407) << c.batch;
        // Never over a file the run reads, however named.
        EXPECT_FALSE(workspace.whyNotWrite("./clay30.asg").empty());
        EXPECT_TRUE(workspace.whyNotWrite("drawing.png").empty());
    }
}

// A failed run is not tried again until a file it read changed: the error box's closing
// activates the window again, and the same run would fail for ever.
TEST(Workspace, AFailedBatchRunsAgainOnceAFileItReadChanged)
{
    BatchFolder folder("1\nmissing.asg\ngrayscale\ngraphs\n");
    Workspace workspace(1);
    NotingView view(workspace);
    EXPECT_THROW(workspace.runBatchIfDue(view), AppError);
    view.told.clear();
    EXPECT_FALSE(workspace.runBatchIfDue(view));
    EXPECT_EQ(view.told, "");

    folder.folder().write("TDGraphBatch.txt", "1\nclay30.asg\ngrayscale\ngraphs\n");
    EXPECT_TRUE(workspace.runBatchIfDue(view));
    EXPECT_NE(view.told.find("graphs"), std::string::npos);
    EXPECT_TRUE(workspace.graph2.shown || workspace.bigGraph.shown);
}
