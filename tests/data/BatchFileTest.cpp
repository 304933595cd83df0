/*
 * Writes small batch files into a temporary folder and checks what ReadBatchRun makes of them: the
 * graph count, the file names as written and as paths, the legend and the animation flag. A
 * WatchedFiles object goes into that call and must know the batch file even when the reading
 * throws. The last test drives WatchedFiles alone, where the order of watch, restampLast and clear
 * decides which change is still told.
 */
#include "data/BatchFile.h"
#include "core/AppError.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

// What a batch file asks for, found from its folder, and the files a run of it watches.
TEST(BatchRun, WhatTheFileAsks)
{
    TempFolder folder;
    const std::string f = folder.path().string();
    const struct {
        const char* text;
        int graphs;
        const char* file1;
        const char* file2;
        const char* legend;
        bool animation;
    } cases[] = {
        {"2\nsite1.asg\nsite2.asg\ngrayscale\ngraphs\n", 2, "site1.asg", "site2.asg", "", false},
        {"1\nsub\\site1.asg\ndefine legend\nclasses.leg\nanimation\n", 1, "sub/site1.asg", "",
         "classes.leg", true},
        {"1\n/abs/site1.asg\ngrayscale\nanim\n", 1, "/abs/site1.asg", "", "", true},
    };
    for (const auto& c : cases) {
        folder.write("TDGraphBatch.txt", c.text);
        WatchedFiles watched;
        const BatchRun run = ReadBatchRun(f, watched);
        EXPECT_EQ(run.graphs, c.graphs) << c.text;
        EXPECT_EQ(run.file1Line, c.file1) << c.text;
        EXPECT_EQ(run.file1, BatchPath(c.file1, f)) << c.text;
        EXPECT_EQ(run.file2Line, c.file2) << c.text;
        EXPECT_EQ(run.file2, *c.file2 ? BatchPath(c.file2, f) : std::string()) << c.text;
        EXPECT_EQ(run.legend, *c.legend ? BatchPath(c.legend, f) : std::string()) << c.text;
        EXPECT_EQ(run.animation, c.animation) << c.text;
    }
}

TEST(BatchRun, MoreGraphsThanItCanNameAreRefusedWithItsLine)
{
    TempFolder folder;
    for (const char* text : {"3\na.asg\nb.asg\ngrayscale\ngraphs\n", "-1\na.asg\n", "6\n"}) {
        folder.write("TDGraphBatch.txt", text);
        WatchedFiles watched;
        try {
            ReadBatchRun(folder.path().string(), watched);
            ADD_FAILURE() << text;
        } catch (const AppError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("TDGraphBatch.txt\", line 1: "), std::string::npos) << message;
            EXPECT_NE(message.find("graphs asked for"), std::string::npos) << message;
        }
        // The batch file itself is watched: mended, the run is due again.
        EXPECT_TRUE(watched.unchanged());
        folder.write("TDGraphBatch.txt", "1\na.asg\ngrayscale\ngraphs\n");
        EXPECT_FALSE(watched.unchanged()) << text;
    }
}

// A watched file that changes, appears or goes away is told; the run's own change is not.
TEST(WatchedFiles, TellAnyChangeToTheFilesARunRead)
{
    TempFolder folder;
    const std::string data = folder.write("site1.asg", "1\n1\n1\n5\n");
    const std::string legend = (folder.path() / "site1.leg").string();
    WatchedFiles watched;
    // The data file goes first so that the legend is the last one watched, which is the one
    // restampLast takes anew below.
    watched.watch(data);
    watched.watch(legend); // absent
    EXPECT_TRUE(watched.unchanged());

    folder.write("site1.leg", "1\n");
    EXPECT_FALSE(watched.unchanged());
    watched.restampLast(); // the run wrote it itself
    EXPECT_TRUE(watched.unchanged());

    // 9 bytes against the 8 before, so the size differs even if the clock has not moved on.
    folder.write("site1.asg", "1\n1\n1\n6 \n");
    EXPECT_FALSE(watched.unchanged());
    // With nothing watched, unchanged() is true. Watching the data file again starts from its
    // present state, so its removal is the one change left to tell.
    watched.clear();
    EXPECT_TRUE(watched.unchanged());
    watched.watch(data);
    std::filesystem::remove(data);
    EXPECT_FALSE(watched.unchanged());
}
