/*
 * Settles a run name in two steps, asking through the dialogs where there is a choice to make. The
 * variable comes first, because the other dimensions are looked up for that variable; then each of
 * them adds one index to the result. Cancelling either dialog gives up the whole choice, while a
 * file that cannot be read does not.
 */
#include "ui/RunChooser.h"

#include "core/AppError.h"
#include "data/Paths.h"
#include "netcdf/NetcdfRun.h"
#include "ui/Dialogs.h"

#include <QStringList>

std::optional<ChosenRun> ChooseRun(Dialogs& dialogs, QWidget* parent, const std::string& name)
{
    ChosenRun chosen{name, {}};
    const std::optional<NetcdfName> named = NetcdfNameOf(name);
    if (!named)
        return chosen;
    // An AppError part way does not undo the answers already given: the name and the indexes
    // picked so far are still returned.
    try {
        std::string variable = named->variable;
        if (variable.empty()) {
            const std::vector<NetcdfCandidate> candidates = NetcdfCandidates(named->path);
            if (candidates.size() > 1) {
                QStringList items;
                for (const NetcdfCandidate& c : candidates) {
                    // Long name "Temperature" and units "K" give "Temperature, K"; with one of
                    // them missing there is no comma, with both no brackets.
                    std::string about = c.longName;
                    if (!c.units.empty())
                        about += (about.empty() ? "" : ", ") + c.units;
                    items << QString::fromStdString(VisibleText(
                        c.name + (about.empty() ? "" : " (" + about + ")") + "; " + c.shape));
                }
                const std::optional<int> at = dialogs.choose(
                    parent, QStringLiteral("Variable"),
                    QString::fromStdString(VisibleText(BareFileName(named->path))) +
                        QStringLiteral(" holds several variables over time and depth; show:"),
                    items);
                if (!at)
                    return std::nullopt;
                // The answer is a position in `items`, which was filled in the order of
                // `candidates`, so it indexes both.
                variable = candidates[static_cast<std::size_t>(*at)].name;
                chosen.name = named->path + ":" + variable;
            } else if (candidates.size() == 1) {
                variable = candidates.front().name;
            }
        }
        // Still empty when the file has no candidate: there is no variable to ask dimensions for.
        if (variable.empty())
            return chosen;
        for (const NetcdfOtherDimension& d : NetcdfOtherDimensions(named->path, variable)) {
            QStringList items;
            // The index leads each entry, so that values without a label, or with equal ones, can
            // be told apart: label "52.5" at 3 shows as "3: 52.5".
            for (std::size_t i = 0; i < d.labels.size(); ++i)
                items << QString::fromStdString(VisibleText(
                    std::to_string(i) + (d.labels[i].empty() ? "" : ": " + d.labels[i])));
            const std::optional<int> at = dialogs.choose(
                parent, QStringLiteral("Index of ") + QString::fromStdString(VisibleText(d.name)),
                QString::fromStdString(VisibleText(variable + " varies along " + d.name + " (" +
                                                   std::to_string(d.length) +
                                                   " values); show the one at:")),
                items);
            if (!at)
                return std::nullopt;
            chosen.choice.select.emplace_back(d.name, *at);
        }
    } catch (const AppError&) {
        // A damaged file: its scan says so.
    }
    return chosen;
}
