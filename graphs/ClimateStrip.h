#pragma once

#include <string>

class Canvas;
struct Session;

/// The name of a climate record from the text after its seven numbers: leading blanks and the
/// first word dropped, then every blank ("3 Early Holocene" gives "EarlyHolocene"; a single
/// word is kept whole). Tabs are not blanks.
std::string ClimateRecordName(const std::string& rest);

/// Draws the age and climate strip from the climate file climateFile: a baseline over the
/// plot's width and, where the record name changes, a tick and the new name at the record's
/// year, `HDist` pixels per year from oldestYear at x = 30. Draws nothing when the file does not
/// exist; a malformed or short record ends the strip silently.
void DrawClimateStrip(const Session& state, Canvas& canvas, double HDist);
