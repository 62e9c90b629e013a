#include "tools/manual/man_page.h"

#include "tools/render/render_options.h"

#include <sstream>

namespace zorvane::manual {

namespace {

// troff reads a backslash as an escape, and a line starting with a dot or an
// apostrophe as a request; a plain '-' may become a hyphen.
std::string escaped(const std::string& line) {
    std::string out;
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) out += "\\&";
    for (char c : line) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string renderManPage(const std::string& version) {
    std::ostringstream page;
    page << ".TH ZORVANE-RENDER 1 \"\" \"Zorvane " << version << "\" \"User Commands\"\n"
         << ".SH NAME\n"
         << "zorvane\\-render \\- render MIDI through the Zorvane VST 3 plug-in to a WAV file\n"
         << ".SH SYNOPSIS\n"
         << ".B zorvane\\-render\n"
         << "[\\fIMIDI_FILE\\fR] [\\fIoptions\\fR]\n"
         << ".SH DESCRIPTION\n"
         << "zorvane\\-render loads the Zorvane plug-in the way a VST 3 host does and plays a\n"
         << "Standard MIDI File, or a built-in acid line, through it into a WAV file.\n"
         << "It can also draw the plug-in's editor into a PNG file.\n"
         << ".SH OPTIONS\n"
         << "The tool's own help text (\\fBzorvane\\-render \\-\\-help\\fR):\n"
         << ".PP\n"
         << ".nf\n";
    std::istringstream usage(render::renderUsage());
    std::string line;
    while (std::getline(usage, line))
        page << escaped(line) << "\n";
    page << ".fi\n"
         << ".SH SEE ALSO\n"
         << "The user manual, /usr/share/doc/zorvane/MANUAL.md.\n";
    return page.str();
}

} // namespace zorvane::manual
