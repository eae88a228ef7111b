#pragma once

#include <QStringList>

namespace pellora {

// main()'s arguments as text, the program's name first, as the toolkit reads them.
QStringList launchArguments(int argc, char **argv);

// The launch arguments (the program's name first) with the toolkit's own options taken out,
// each with the word after it when it takes one: those the application object reads on Linux,
// written with one dash or two ("-platform offscreen", "--style=Fusion"). Read before the
// toolkit starts, which it cannot do without a display, so that a word nobody reads is refused
// all the same. It takes out every option that any of the toolkit's platforms reads ("-display"
// too under "-platform offscreen"): what the toolkit leaves once started is looked at again.
QStringList withoutToolkitOptions(const QStringList &arguments);

} // namespace pellora
