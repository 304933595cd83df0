#pragma once

#include <functional>
#include <optional>
#include <QString>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;

/// The dialogs the windows use. Tests substitute their own so that no dialog blocks them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    /// A modal file-open dialog; the chosen full path, or nothing when cancelled. `filter` is in
    /// Qt's notation ("Name (*.a *.b);;All files (*)").
    virtual std::optional<std::string> openFile(QWidget* parent, const QString& title,
                                                const QString& filter, const QString& folder) = 0;
    /// A modal file-save dialog; the chosen full path, or nothing when cancelled. The dialog
    /// adds `defaultSuffix` (without its point) to a name typed without one, before it asks
    /// whether to replace an existing file, so the question covers the name saved.
    virtual std::optional<std::string> saveFile(QWidget* parent, const QString& title,
                                                const QString& filter, const QString& folder,
                                                const QString& defaultSuffix) = 0;
    /// A message with an OK button; `details`, when given, under "Show Details...".
    virtual void message(QWidget* parent, const QString& text, const QString& details = {}) = 0;
    /// A question answered Yes (true) or No (false, also Esc and the title bar).
    virtual bool ask(QWidget* parent, const QString& question) = 0;
    /// The standard error box: the text, OK to go on (true) or "Quit Vosterim" to end the
    /// program (false).
    virtual bool errorBox(QWidget* parent, const QString& text) = 0;
    /// The size (px) and resolution (dpi, 100 to 600) of a figure to save, starting from the
    /// values given; false when cancelled.
    virtual bool figureSize(QWidget* parent, int& width, int& height, int& dpi)
    {
        (void)parent, (void)width, (void)height, (void)dpi;
        return true;
    }
    /// A colour chosen, starting from `initial` (00BBGGRR); nothing when cancelled.
    virtual std::optional<unsigned> colour(QWidget* parent, const QString& title, unsigned initial)
    {
        (void)parent, (void)title, (void)initial;
        return std::nullopt;
    }
    /// Several files to open; none when cancelled.
    virtual std::vector<std::string> openFiles(QWidget* parent, const QString& title,
                                               const QString& filter, const QString& folder)
    {
        (void)parent, (void)title, (void)filter, (void)folder;
        return {};
    }
    /// A line of text typed, starting from `initial`; nothing when cancelled.
    virtual std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                        const QString& initial)
    {
        (void)parent, (void)title, (void)label, (void)initial;
        return std::nullopt;
    }
    /// One of `items` chosen (its place), the first offered; nothing when cancelled.
    virtual std::optional<int> choose(QWidget* parent, const QString& title, const QString& label,
                                      const QStringList& items)
    {
        (void)parent, (void)title, (void)label, (void)items;
        return std::nullopt;
    }
};

/// Dialogs for a program that runs without a user (vosterim-render, the benchmarks, the fuzz
/// targets): no file is chosen, no question is answered yes, an error box is answered OK. What
/// a message or an error box says goes to `tell` (nothing without it); `errors` counts the
/// error boxes.
class UnattendedDialogs final : public Dialogs {
public:
    using Tell = std::function<void(const QString& text, bool error)>;
    explicit UnattendedDialogs(Tell tell = {})
        : tell_(std::move(tell))
    {
    }
    std::optional<std::string> openFile(QWidget*, const QString&, const QString&,
                                        const QString&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(QWidget*, const QString&, const QString&, const QString&,
                                        const QString&) override
    {
        return std::nullopt;
    }
    void message(QWidget*, const QString& text, const QString& details) override
    {
        if (tell_)
            tell_(details.isEmpty() ? text : text + QStringLiteral(": ") + details, false);
    }
    bool ask(QWidget*, const QString&) override { return false; }
    bool errorBox(QWidget*, const QString& text) override
    {
        ++errors;
        if (tell_)
            tell_(text, true);
        return true;
    }
    int errors = 0;

private:
    Tell tell_;
};

/// The real dialogs, from Qt Widgets.
class QtDialogs final : public Dialogs {
public:
    std::optional<std::string> openFile(QWidget* parent, const QString& title,
                                        const QString& filter, const QString& folder) override;
    std::optional<std::string> saveFile(QWidget* parent, const QString& title,
                                        const QString& filter, const QString& folder,
                                        const QString& defaultSuffix) override;
    void message(QWidget* parent, const QString& text, const QString& details = {}) override;
    std::optional<unsigned> colour(QWidget* parent, const QString& title,
                                   unsigned initial) override;
    bool figureSize(QWidget* parent, int& width, int& height, int& dpi) override;
    std::vector<std::string> openFiles(QWidget* parent, const QString& title, const QString& filter,
                                       const QString& folder) override;
    std::optional<int> choose(QWidget* parent, const QString& title, const QString& label,
                              const QStringList& items) override;
    std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                const QString& initial) override;
    bool ask(QWidget* parent, const QString& question) override;
    bool errorBox(QWidget* parent, const QString& text) override;
};

/// Sets up `dialog` as the progress of writing a file: shown at once, holding every window (so
/// that nothing else starts meanwhile), open until it goes (at 100% the file may still be being
/// completed), its Cancel taking no keyboard focus: Space, the player's pause key, never cancels
/// by the way; a click and Esc do.
void SetUpWritingProgress(QProgressDialog& dialog);
