#pragma once

#include "ui/Dialogs.h"

#include <deque>
#include <utility>
#include <vector>

/// Dialogs that answer from a script and record what they were asked.
class FakeDialogs final : public Dialogs {
public:
    /// Answers of the file dialog, in order; nothing means the dialog is cancelled.
    std::deque<std::optional<std::string>> files;
    std::vector<QString> titles;
    /// Answers of the save dialog, in order.
    std::deque<std::optional<std::string>> saves;
    QString saveSuffix; ///< the default suffix the save dialog was given
    QString filter;
    QString folder;
    std::vector<QString> messages;
    std::vector<QString> errors;
    bool goOnAfterError = true;

    std::optional<std::string> openFile(QWidget*, const QString& title, const QString& f,
                                        const QString& dir) override
    {
        titles.push_back(title);
        filter = f;
        folder = dir;
        if (files.empty())
            return std::nullopt;
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    QString saveOffered; ///< the folder, or file, the save dialog was to start at
    std::optional<std::string> saveFile(QWidget*, const QString& title, const QString&,
                                        const QString& offered, const QString& suffix) override
    {
        titles.push_back(title);
        saveOffered = offered;
        saveSuffix = suffix;
        if (saves.empty())
            return std::nullopt;
        auto answer = saves.front();
        saves.pop_front();
        return answer;
    }
    void message(QWidget*, const QString& text, const QString& detail = {}) override
    {
        messages.push_back(text);
        details.push_back(detail);
    }
    /// Answers of the questions, in order; none left means No.
    std::deque<bool> answers;
    std::vector<QString> questions;
    std::vector<QString> details; ///< the detailed text of each message
    /// Colours chosen (00BBGGRR), in order; none left means cancelled.
    std::deque<unsigned> colours;
    std::optional<unsigned> colour(QWidget*, const QString&, unsigned) override
    {
        if (colours.empty())
            return std::nullopt;
        const unsigned chosen = colours.front();
        colours.pop_front();
        return chosen;
    }
    bool ask(QWidget*, const QString& question) override
    {
        questions.push_back(question);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool errorBox(QWidget*, const QString& text) override
    {
        errors.push_back(text);
        return goOnAfterError;
    }
    /// Answers of the text dialog, in order; none left means cancelled.
    std::deque<QString> texts;
    std::optional<QString> text(QWidget*, const QString&, const QString&, const QString&) override
    {
        if (texts.empty())
            return std::nullopt;
        const QString typed = texts.front();
        texts.pop_front();
        return typed;
    }
    /// Answers of the choice dialog, in order; none left means cancelled. The items offered.
    std::deque<int> choices;
    std::vector<QStringList> choicesOffered;
    std::optional<int> choose(QWidget*, const QString&, const QString&,
                              const QStringList& items) override
    {
        choicesOffered.push_back(items);
        if (choices.empty())
            return std::nullopt;
        const int chosen = choices.front();
        choices.pop_front();
        return chosen;
    }
    /// Files chosen at once, for a dialog of several.
    std::vector<std::string> manyFiles;
    std::vector<std::string> openFiles(QWidget*, const QString&, const QString&,
                                       const QString&) override
    {
        return std::exchange(manyFiles, {});
    }
};
