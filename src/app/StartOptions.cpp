/*
 * Turns the command line into a StartOptions value that says which run to make: help, version, the
 * PDF report, an export, a quarter close or reopen, or the window. parse first scans for the
 * options that pick a run, in a fixed priority, and returns as soon as one is found. Only a window
 * run goes on to check every option: it keeps --ini's path, steps over Qt's own options and
 * rejects anything else as Invalid with a message. usage and versionText give the texts for help
 * and version.
 */
#include "StartOptions.h"

#include "QuorvelVersion.h"

namespace quorvel {

namespace {

// Options QGuiApplication and QApplication read and remove themselves.
const QStringList& qtOptionsWithValue()
{
    // Lists the Qt options that take a value, given either as the next argument or after '='.
    static const QStringList options = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
        QStringLiteral("-display"),         QStringLiteral("-geometry"),
        QStringLiteral("-style"),           QStringLiteral("-stylesheet"),
        QStringLiteral("-qmljsdebugger")};
    return options;
}
const QStringList& qtFlags()
{
    // Lists the Qt options that take no value.
    static const QStringList flags = {QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                      QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                      QStringLiteral("-sync")};
    return flags;
}

// "-style=fusion" and "--style fusion" name the same option as "-style fusion".
QString qtOptionName(const QString& argument)
{
    // '--style=fusion' gives '-style', and '-reverse' stays as it is.
    QString name = argument.section(QLatin1Char('='), 0, 0);
    if (name.startsWith(QLatin1String("--")))
        name.remove(0, 1);
    return name;
}

StartOptions invalid(const QString& error)
{
    StartOptions o;
    o.action = StartOptions::Action::Invalid;
    o.error = error;
    return o;
}

} // namespace

// Arguments are decoded with the local 8-bit encoding; argv[0] stays first, which parse expects
// and drops.
QStringList StartOptions::fromArgv(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

StartOptions StartOptions::parse(const QStringList& arguments)
{
    // Drops the first entry, which is the program itself.
    const QStringList args = arguments.mid(1);
    // Asking for help or the version answers whatever else is on the line.
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-?"))
            return {Action::Help, {}, {}};
    }
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-v") || a == QLatin1String("--version"))
            return {Action::Version, {}, {}};
    }
    for (const QString& a : args)
        if (a == QLatin1String("--report-pdf") || a.startsWith(QLatin1String("--report-pdf=")))
            return {Action::Report, {}, {}};
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            break;
        // Both the bare option and its '=FILE' form select the export run; the options that go
        // with it are not checked here.
        for (const char* option : {"--export", "--export-list"})
            if (a == QLatin1String(option) || a.startsWith(QLatin1String(option) + QLatin1Char('=')))
                return {Action::Export, {}, {}};
        if (a == QLatin1String("--close-quarter") || a == QLatin1String("--reopen-quarter"))
            return {Action::Quarter, {}, {}};
    }

    StartOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) // everything after it is for the window
            break;
        // Plain words, a lone '-' and arguments such as '/acpreview' are passed over.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            continue;
        if (a == QLatin1String("--ini")) {
            // '--ini' followed by nothing or by an empty argument is an error; any other next
            // argument, even one starting with '-', is taken as the path.
            if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
                return invalid(QStringLiteral("option '--ini' needs a path"));
            o.iniPath = args.at(++i);
            continue;
        }
        if (a.startsWith(QLatin1String("--ini="))) {
            // Six characters is the length of '--ini='.
            o.iniPath = a.mid(6);
            if (o.iniPath.isEmpty())
                return invalid(QStringLiteral("option '--ini' needs a path"));
            continue;
        }
        const QString qtName = qtOptionName(a);
        if (qtFlags().contains(qtName))
            continue;
        if (qtOptionsWithValue().contains(qtName)) {
            // With '=' the value is inline; without it, the next argument is consumed as the value
            // whatever it is, and a missing one is an error.
            if (!a.contains(QLatin1Char('=')) && ++i >= args.size())
                return invalid(QStringLiteral("option '%1' needs a value").arg(a));
            continue;
        }
        // Report and export options given outside their run are named in the error without their
        // value: '--office=North' gives "option '--office' belongs to --report-pdf".
        for (const char* reportOnly : {"--year", "--quarter", "--office"})
            if (a == QLatin1String(reportOnly) || a.startsWith(QLatin1String(reportOnly) + QLatin1Char('=')))
                return invalid(QStringLiteral("option '%1' belongs to --report-pdf")
                                   .arg(a.section(QLatin1Char('='), 0, 0)));
        // Any other dash option ends the parse as Invalid; '--all' or '--user' reach this point
        // only when no export or quarter option was given.
        return invalid(QStringLiteral("unknown option '%1'").arg(a));
    }
    // With no options, or only --ini and Qt options, o stays default-built apart from iniPath.
    return o;
}

QString StartOptions::usage()
{
    // Adjacent string pieces are joined into one literal that forms the whole help text.
    return QStringLiteral(
        "Usage: quorvel_System [--ini PATH] [/acpreview]\n"
        "  or:  quorvel_System --report-pdf FILE --year YEAR --quarter \"N Quarter\" --office \"OFFICE "
        "NAME\" [--ini PATH]\n"
        "  or:  quorvel_System --export FILE.xlsx|FILE.csv --year YEAR --quarter \"N Quarter\" --office "
        "\"OFFICE NAME\" [--ini PATH]\n"
        "  or:  quorvel_System --export-list FILE.xlsx|FILE.csv --office \"OFFICE NAME\"|--all [--ini PATH]\n"
        "  or:  quorvel_System --close-quarter --year YEAR --quarter \"N Quarter\" --office \"OFFICE NAME\" "
        "--user NAME [--ini PATH]\n"
        "  or:  quorvel_System --reopen-quarter --year YEAR --quarter \"N Quarter\" --office \"OFFICE NAME\" "
        "--user NAME --reason TEXT [--ini PATH]\n"
        "Orlena City Project Monitoring and Evaluation System: the register of the programs and\n"
        "projects paid from the city's annual \"20% Development\" fund, kept in a shared\n"
        "PostgreSQL database.\n"
        "\n"
        "Without options the program opens its window. With --report-pdf it writes the quarterly\n"
        "\"Report of Fund Utilization and Status of Program/Project Implementation\" of one office\n"
        "as a PDF file and ends, without a display.\n"
        "\n"
        "Options:\n"
        "  --ini PATH           read and write this settings file\n"
        "  --report-pdf FILE    write the quarterly report to FILE and exit\n"
        "  --year YEAR          year of the report, four digits (with --report-pdf, --export)\n"
        "  --quarter QUARTER    \"1 Quarter\", \"2 Quarter\", \"3 Quarter\" or \"4 Quarter\" (with "
        "--report-pdf, --export)\n"
        "  --office OFFICE      name of the implementing office (with --report-pdf, --export,\n"
        "                       --export-list)\n"
        "  --export FILE        write the report's rows to FILE (.xlsx or .csv) and exit\n"
        "  --export-list FILE   write the program list of --office or of --all offices to FILE\n"
        "                       (.xlsx or .csv) and exit\n"
        "  --all                every office (with --export-list)\n"
        "  --close-quarter      close the quarter of --year, --quarter and --office for changes\n"
        "                       (a user of control level 1)\n"
        "  --reopen-quarter     reopen a closed quarter, giving --reason TEXT\n"
        "  --user NAME          the level-1 account acting; its password is read from\n"
        "                       $QUORVEL_PASSWORD or else from standard input (not echoed)\n"
        "  -h, --help           print this help and exit\n"
        "  -v, --version        print the version and exit\n"
        "  /acpreview           as the first argument: draw the button images without colour\n"
        "\n"
        "Qt's own options (-platform, -style, -reverse, ...) are passed on to Qt.\n"
        "\n"
        "Settings file:\n"
        "System_Control.ini holds the database connection (written by quorvel_setup), the\n"
        "window placement and the skin. The program uses the first of: --ini PATH;\n"
        "$QUORVEL_INI; System_Control.ini beside the executable when it exists there;\n"
        "$XDG_CONFIG_HOME/quorvel/System_Control.ini (by default\n"
        "~/.config/quorvel/System_Control.ini). Window placement and skin are written\n"
        "back to the same file when the window closes.\n"
        "\n"
        "Exit status: 0 on success, 1 when the report or export fails (no file is left) or\n"
        "closing or reopening is refused (nothing is changed then), 2 on a wrong command line.\n");
}

QString StartOptions::versionText()
{
    // QUORVEL_VERSION has to expand to a string literal for this concatenation to compile.
    return QStringLiteral("quorvel_System " QUORVEL_VERSION "\n");
}

} // namespace quorvel
