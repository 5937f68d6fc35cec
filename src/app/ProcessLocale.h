#pragma once

namespace vidmill {

// Takes the user's locale for everything the interface shows (messages,
// character classes, collation, dates) but keeps the "C" rules for numbers,
// so that option texts, settings, profiles, INI files and the FFmpeg
// libraries read and write them with a point for every user. Call it at
// start-up, and again after anything that resets the process's locale (a
// window toolkit does on creation).
void AdoptUserLocale();

}  // namespace vidmill
