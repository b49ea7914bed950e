// SPDX-License-Identifier: MIT
// zuvarnok: lists the installed or supported devices of a driver, lists the
// machine's PCI and USB hardware with what names it, gives a device's VISA
// resource name, tells whether a configuration is current,
// lists the registered drivers, explains status codes, checks a root and
// exports the inventory for Prometheus.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "DeviceCommands.h"
#include "DriverCheck.h"
#include "Duration.h"
#include "ExitStatus.h"
#include "Failure.h"
#include "Output.h"
#include "RootChoice.h"
#include "Suggest.h"
#include "Watch.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/Drivers.h"
#include "diagnosis/Explain.h"
#include "export/ExportCommand.h"
#include "hardware/HardwareCommand.h"

namespace {

// Turns a command line into one call of a zucli command and its outcome into an exit status.
// namedCommand guesses the command, defineCommands binds the CLI11 options to one Options object,
// and main parses, checks what CLI11 was not told to check, and runs the first branch whose
// command was parsed. Mistakes found after parsing travel as UsageError to the handlers at the end
// of main, which choose the status. The root must be put in the environment before a command runs,
// and standard output is flushed before success is reported.
constexpr const char* kFooter =
    "The installation root is --root, else $ZU_RT_ROOT, else the library's built-in default.\n"
    "\n"
    "Exit status:\n"
    "  0  success (current: the configuration is current; watching: no change seen)\n"
    "  1  the answer is no: current saw a change, doctor found a problem,\n"
    "     explain has no description of the code, no registration names the driver\n"
    "  2  usage error (the command line is wrong)\n"
    "  3  a library call failed (status, name and description on standard error)\n"
    "  4  the output could not be written";

// CLI11 writes into these fields by reference, so the object must outlive the parse and stay at
// its address. Durations are kept as text and parsed later, so that a wrong one gets our own
// message; the optional ones also tell "not given" from a given value.
struct Options {
  std::string root;
  std::string driver;
  std::string device;
  std::string code;
  std::string language = "english";
  std::string columns;
  bool json = false;
  bool noHeadings = false;
  bool debug = false;
  bool listNames = false;
  bool everyVendor = false;
  std::optional<size_t> width;
  zucli::WatchOptions watch;
  std::optional<std::string> interval, timeout;
  std::optional<unsigned> changes;
  zucli::ExportOptions exporting;
  std::optional<std::string> exportInterval, exportMinInterval;
};

// The options that installed, supported and hardware share. --json fills the same field as the
// global flag, so it works on either side of the command.
void addListOptions(CLI::App& command, Options& options) {
  command.add_flag("-J,--json", options.json, "print one JSON document (unknown values are null)");
  command.add_option("-o,--output", options.columns, "the columns to show, comma-separated (listed below)");
  command.add_flag("-n,--no-headings", options.noHeadings, "print the rows only, without headings and count");
  command.add_option("--width", options.width, "fit the table in N characters (default: the terminal's; piped: no limit)")
      ->type_name("N")
      ->check(CLI::Range(size_t{20}, size_t{100000}));
}

// Shared by installed and current. Giving --interval, --timeout or --count without --watch passes
// the parser; watchOptions turns it down afterwards.
void addWatchOptions(CLI::App& command, Options& options, const char* what) {
  command.add_flag("-w,--watch", options.watch.watch, what);
  command.add_option("--interval", options.interval, "time between two checks: 500ms, 1s (the default), 2m")
      ->type_name("DURATION");
  command.add_option("--timeout", options.timeout, "stop watching after DURATION (1s, 90s, 1h; a bare number is seconds)")
      ->type_name("DURATION");
  command.add_option("--count", options.changes, "stop watching after N lines")->check(CLI::Range(1u, 1000000u));
}

// Builds the aligned list of columns for a command's help. Each header is padded to a common
// width, then followed by its meaning and, where there is one, its alias.
std::string columnHelp(const std::vector<zucli::DeviceColumn>& columns = zucli::deviceColumns()) {
  std::string text = "Columns (-o, any case):\n";
  size_t width = 17;
  // At least 17, or the longest header plus two spaces: a header of 5 letters gets 12 spaces, and
  // one of 19 letters widens the list to 21. This also keeps the count of spaces below from going
  // under zero.
  for (const zucli::DeviceColumn& column : columns) width = std::max(width, zucli::headerOf(column).size() + 2);
  for (const zucli::DeviceColumn& column : columns) {
    const std::string header = zucli::headerOf(column);
    text += "  " + header + std::string(width - header.size(), ' ') + column.meaning +
            (*column.alias != '\0' ? std::string(" (or ") + column.alias + ")" : "") + "\n";
  }
  return text;
}

// Translates the parsed options for the list commands. main expects std::invalid_argument from
// here for a wrong column list and turns it into a usage error. The columns offered must be those
// of the command that runs, hence the parameter.
zucli::ListOptions listOptions(const Options& options,
                               const std::vector<zucli::DeviceColumn>& columns = zucli::deviceColumns(),
                               const char* command = "installed") {
  zucli::ListOptions list;
  list.json = options.json;
  list.headings = !options.noHeadings;
  list.width = options.width;
  // Left unset when -o is absent, which hardwareCommand takes as every column.
  if (!options.columns.empty()) list.columns = zucli::parseColumns(options.columns, columns, command);
  return list;
}

// A type of its own, so that main can give a mistake on the command line status 2 while other
// runtime errors get 3. Its handler must stay ahead of the one for std::exception.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};


int reportUsage(const std::string& message) {
  std::cerr << "zuvarnok: " << message << "\nTry 'zuvarnok --help'.\n";
  return zucli::kExitUsage;
}

std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter CLI11 goes through all defined subcommands; without one it returns only those
  // that were parsed.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

// Climbs from the command to its parents, because fallthrough lets the global options stand after
// the command too, so they are fair suggestions there. A name defined at both levels, such as
// --json, is listed twice.
std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::App* app = &command; app != nullptr; app = app->get_parent()) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
      for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
  }
  return names;
}

// The word a command line went wrong at, in the words of the tools users
// know: an unknown command or option with the closest names, or operands
// that no command takes.
std::string usageMessage(const CLI::App& app, const CLI::ParseError& error, const std::vector<std::string>& args) {
  // Without a filter this yields the subcommands the parse recognised; the last one is kept.
  // usageMessage relies on the app holding every command, or its suggestions would be incomplete.
  const CLI::App* command = nullptr;
  for (CLI::App* sub : app.get_subcommands()) command = sub;
  if (command == nullptr) {
    // No command was recognised: say which word was taken for one.
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& word = args[i];
      if (word == "--root") {
        // The next word is the value of --root and must not be taken for a command.
        ++i;
        continue;
      }
      if (word.rfind("--root=", 0) == 0 || word == "--json" || word == "-J" || word == "--debug") continue;
      if (!word.empty() && word[0] == '-') {
        // Only the part before "=" is compared: "--jsno=1" is looked up as "--jsno". Without "="
        // find returns npos and the whole word is used.
        return "unknown option '" + word + "'" + zucli::didYouMean(word.substr(0, word.find('=')), optionNames(app));
      }
      return "unknown command '" + word + "'" + zucli::didYouMean(word, commandNames(app));
    }
    // Reached when the line held nothing but global options, or nothing at all.
    return "a command is required: " + [&] {
      std::string list;
      for (const std::string& name : commandNames(app)) list += (list.empty() ? "" : ", ") + name;
      return list;
    }();
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::string operands;
    for (const std::string& word : app.remaining()) {
      // A lone "-" counts as an operand, not as an option.
      if (!word.empty() && word[0] == '-' && word != "-") {
        // The first unknown option ends the search even if operands came before it, since it is
        // the likelier cause of the words left over.
        return "unknown option '" + word + "' for '" + command->get_name() + "'" +
               zucli::didYouMean(word.substr(0, word.find('=')), optionNames(*command));
      }
      // Each word brings its own leading space: "a" and "b" end the message with ": a b".
      operands += " " + word;
    }
    return "too many operands for '" + command->get_name() + "':" + operands;
  }
  return error.what();
}

// --interval and --timeout: a duration with its unit, or seconds.
double durationOption(const char* option, const std::string& text, double least, double most) {
  const std::optional<double> seconds = zucli::parseDuration(text);
  if (!seconds) {
    throw UsageError(std::string(option) + ": '" + text + "' is not a duration; write it as 500ms, 1s, 2m or 1h");
  }
  // Both limits are allowed values. For --interval of current and installed the message reads
  // "0.01s to 3600s".
  if (*seconds < least || *seconds > most) {
    char range[64];
    std::snprintf(range, sizeof range, "%gs to %gs", least, most);
    throw UsageError(std::string(option) + ": " + text + " is out of range (" + range + ")");
  }
  return *seconds;
}

// --watch, --interval, --timeout and --count of current and installed.
zucli::WatchOptions watchOptions(const Options& options) {
  // Needed for a plain list as well: main calls this for installed without --watch just to have
  // these options turned down.
  if (!options.watch.watch && (options.timeout || options.changes || options.interval)) {
    throw UsageError("--interval, --timeout and --count apply to --watch only");
  }
  // Starts from the defaults of WatchOptions; an interval or timeout that was not given keeps its
  // default.
  zucli::WatchOptions watch = options.watch;
  if (options.interval) watch.interval = durationOption("--interval", *options.interval, 0.01, 3600.0);
  if (options.timeout) watch.timeout = durationOption("--timeout", *options.timeout, 0.0, 1e9);
  watch.json = options.json;
  watch.changes = options.changes;
  return watch;
}

// The subcommands a parse defined; only those of the command named are set
// when the command line was parsed with that command alone.
struct Commands {
  CLI::App* installed = nullptr;
  CLI::App* supported = nullptr;
  CLI::App* hardware = nullptr;
  CLI::App* resource = nullptr;
  CLI::App* current = nullptr;
  CLI::App* drivers = nullptr;
  CLI::App* explain = nullptr;
  CLI::App* doctor = nullptr;
  CLI::App* exporting = nullptr;
};

// The null check matters because a command left out of the first definition has no CLI::App.
bool ran(const CLI::App* command) { return command != nullptr && command->parsed(); }

// The global options and the commands: every command when `only` is empty,
// else that one alone. Only the whole definition tells help and mistakes, so
// the commands' column lists in help are left out of a definition of one.
void defineCommands(CLI::App& app, Options& options, std::string_view only, Commands& commands) {
  const bool every = only.empty();
  const auto wanted = [&](std::string_view name) { return every || only == name; };
  app.set_version_flag("--version", std::string("zuvarnok ") + ZUVARNOK_VERSION);
  app.require_subcommand(1);
  // Lets a command pass options it does not know up to the app, so "installed NAME --debug" works.
  // CLI11 hands this setting and the footer to a subcommand when it is created, so both must be
  // set before the first add_subcommand.
  app.fallthrough();
  app.footer(kFooter);
  app.add_flag("-J,--json", options.json, "print JSON (before or after the command)");
  app.add_flag("--debug", options.debug, "show where a failure arose (Component, File, Line) after its explanation");
  app.add_option("--root", options.root, "use DIR as the installation root (sets ZU_RT_ROOT)")->type_name("DIR");

  if (wanted("installed")) {
    CLI::App* installed =
        app.add_subcommand("installed", "list the installed devices of DRIVER (\"\" for every driver)");
    installed->add_option("DRIVER", options.driver, "driver name")->required();
    addListOptions(*installed, options);
    addWatchOptions(*installed, options,
                    "keep running and print one line (or JSON object) per device that came, went or changed");
    if (every) installed->footer(columnHelp());
    commands.installed = installed;
  }
  if (wanted("supported")) {
    CLI::App* supported = app.add_subcommand("supported", "list the devices DRIVER supports, installed or not");
    supported->add_option("DRIVER", options.driver, "driver name")->required();
    addListOptions(*supported, options);
    if (every) supported->footer(columnHelp());
    commands.supported = supported;
  }
  if (wanted("hardware")) {
    CLI::App* hardware = app.add_subcommand(
        "hardware", "list this machine's PCI functions and USB devices of the configured vendors, with what names them");
    hardware->add_flag("--all", options.everyVendor, "list every vendor's devices");
    addListOptions(*hardware, options);
    if (every) hardware->footer(columnHelp(zucli::hardwareColumns()));
    commands.hardware = hardware;
  }
  if (wanted("resource")) {
    CLI::App* resource = app.add_subcommand("resource", "print the VISA resource name of the installed device DEVICE");
    resource->add_option("DRIVER", options.driver, "driver name")->required();
    resource->add_option("DEVICE", options.device, "device name, compared exactly (any device of any driver)")
        ->required();
    commands.resource = resource;
  }
  if (wanted("current")) {
    CLI::App* current = app.add_subcommand("current", "tell whether DRIVER's list of installed devices is current");
    current->add_option("DRIVER", options.driver, "driver name")->required();
    current->add_flag("-J,--json", options.json, "print JSON");
    addWatchOptions(*current, options, "keep running and print one line (or JSON object) per change");
    commands.current = current;
  }
  if (wanted("drivers")) {
    CLI::App* drivers = app.add_subcommand("drivers", "list the drivers the registration files name");
    drivers->add_flag("-J,--json", options.json, "print one JSON document");
    drivers->add_flag("-n,--no-headings", options.noHeadings, "print the rows only");
    commands.drivers = drivers;
  }
  if (wanted("explain")) {
    CLI::App* explain = app.add_subcommand("explain", "print the description of a status code");
    // Not marked as required, since --list takes its place; main checks that exactly one of the
    // two was given.
    explain->add_option("CODE", options.code, "a code (-250211, 0x80004005) or a status name (DEVICE_NOT_FOUND)");
    explain->add_flag("--list", options.listNames, "print every status name with its code instead");
    explain->add_option("--lang", options.language,
                        "english, french, german, japanese, korean or chinese (English where a text is missing)");
    commands.explain = explain;
  }
  if (wanted("doctor")) {
    CLI::App* doctor = app.add_subcommand("doctor", "check the root and the installation, one line per finding");
    // Optional: left out, the driver stays empty and doctorCommand gets the empty string.
    doctor->add_option("DRIVER", options.driver, "check what this driver needs in particular");
    doctor->add_flag("-J,--json", options.json,
                     "print the findings as a JSON list (file, line, severity, message, hint)");
    commands.doctor = doctor;
  }
  if (wanted("export")) {
    CLI::App* exporting = app.add_subcommand("export", "write the station's inventory for Prometheus (text format)");
    // Bound to a list, so each further --driver adds one.
    exporting->add_option("--driver", options.exporting.drivers,
                          "export this driver (repeatable; default: every driver a registration names)");
    exporting->add_option("--textfile", options.exporting.textfile,
                          "write DIR/zuvarnok.prom atomically for node_exporter's textfile collector")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    exporting->add_flag("-w,--watch", options.exporting.watch,
                        "keep the textfile current: rewrite it when the configuration changes");
    // Has its own text field, apart from the interval of installed and current, because its limits
    // differ and it ends up in ExportOptions.
    exporting->add_option("--interval", options.exportInterval,
                          "watching: rewrite at least this often: 30s, 1m (the default)");
    exporting->add_option("--min-interval", options.exportMinInterval,
                          "watching: rewrite at most once in this time: 1s (the default), 0 for at once");
    exporting->add_option("--count", options.exporting.count, "watching: stop after N writes")
        ->check(CLI::Range(1u, 100000000u));
    commands.exporting = exporting;
  }
}

// The command a plain command line names: its first word after the global
// flags and --root's value. Empty when an option of another kind or no word
// comes first (help, --version, a mistake), which the whole definition parses.
std::string_view namedCommand(int argc, char** argv) {
  // Starts at 1 to pass over the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "-J" || word == "--json" || word == "--debug" || word.starts_with("--root=")) continue;
    if (word == "--root") {
      ++i;
      continue;
    }
    // "-J --root DIR installed NAME" gives "installed"; "--help" gives an empty view. The word
    // need not be a real command: with "instaled" nothing gets defined, the first parse fails, and
    // the second one explains the mistake. The view points into argv, which lasts as long as main.
    return word.empty() || word[0] == '-' ? std::string_view() : word;
  }
  return {};
}

constexpr const char* kDescription =
    "zuvarnok: the instruments of a driver that zuVarnok finds, and what it needs to find them.";

}  // namespace

int main(int argc, char** argv) {
  zucli::keepWriteErrors();
  Options options;
  Commands commands;
  // Defining every command costs more than a listing's own work: a command
  // line is parsed first with the command it names alone, and parsed again
  // with every command for help or a mistake, which then read as always.
  const std::string_view only = namedCommand(argc, argv);
  auto app = std::make_unique<CLI::App>(kDescription, "zuvarnok");
  defineCommands(*app, options, only, commands);
  try {
    try {
      app->parse(argc, argv);
    } catch (const CLI::ParseError&) {
      // Every command was already defined, so a second parse would end the same way. The exception
      // goes on to the outer handlers, which is why there are two nested try blocks.
      if (only.empty()) throw;
      // Drops what the failed parse may have filled in. Assigning keeps the object at its address,
      // to which the new definition binds again; the pointers in commands are cleared because
      // their app is about to be destroyed.
      options = Options();
      commands = Commands();
      app = std::make_unique<CLI::App>(kDescription, "zuvarnok");
      defineCommands(*app, options, {}, commands);
      app->parse(argc, argv);
    }
  } catch (const CLI::Success& success) {
    // Help and version arrive as CLI::Success, which derives from ParseError and so must be caught
    // first. app->exit prints the text; the flush then decides between status 0 and 4.
    app->exit(success);
    return zucli::flushOutput() ? zucli::kExitSuccess : zucli::kExitOutput;
  } catch (const CLI::ParseError& error) {
    return reportUsage(usageMessage(*app, error, std::vector<std::string>(argv + 1, argv + argc)));
  }
  // The last argument lets --root override a ZU_RT_ROOT that is already set. An empty --root
  // counts as not given and leaves the environment as it is. This has to come before the branches
  // below, whose commands depend on the root.
  if (!options.root.empty()) setenv("ZU_RT_ROOT", options.root.c_str(), 1);
  zucli::rootChosenOnCommandLine(!options.root.empty());

  int status = zucli::kExitSuccess;
  try {
    // Must be tested before the next branch, which takes installed without looking at --watch.
    if (ran(commands.installed) && options.watch.watch) {
      // These shape a table, and watching prints none. --json is still allowed, as watchOptions
      // passes it on.
      if (!options.columns.empty() || options.noHeadings || options.width) {
        throw UsageError("-o, --no-headings and --width apply to a list, not to --watch");
      }
      const zucli::WatchOptions watch = watchOptions(options);
      zucli::requireKnownDriver(options.driver);
      status = zucli::watchInstalled(options.driver, watch);
    } else if (ran(commands.installed) || ran(commands.supported)) {
      // Called only for its check; the result is dropped. It rejects --interval, --timeout and
      // --count on a plain list.
      if (ran(commands.installed)) watchOptions(options);
      const auto kind =
          ran(commands.installed) ? zuvarnok::Session::Kind::Installed : zuvarnok::Session::Kind::Supported;
      zucli::ListOptions list;
      try {
        list = listOptions(options);
      } catch (const std::invalid_argument& error) {
        // Thrown anew as a usage error so that a wrong column ends with status 2; as a plain
        // std::exception it would end with 3. Only the reading of the options is inside this try,
        // so the same type thrown by the listing itself is not taken for a usage mistake.
        throw UsageError(error.what());
      }
      status = zucli::listDevices(kind, options.driver, list);
    } else if (ran(commands.hardware)) {
      zucli::ListOptions list;
      try {
        // The columns of hardware differ from those of the device lists, so -o is checked against
        // its own table.
        list = listOptions(options, zucli::hardwareColumns(), "hardware");
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
      status = zucli::hardwareCommand(options.everyVendor, list);
    } else if (ran(commands.resource)) {
      zucli::requireKnownDriver(options.driver);
      status = zucli::printResourceName(options.driver, options.device);
    } else if (ran(commands.current)) {
      const zucli::WatchOptions watch = watchOptions(options);
      zucli::requireKnownDriver(options.driver);
      status = zucli::watchCurrent(options.driver, watch);
    } else if (ran(commands.drivers)) {
      status = zucli::driversCommand(options.json, !options.noHeadings);
    } else if (ran(commands.explain)) {
      // Exactly one of the two must be given. With both, true differs from false and it throws;
      // with neither, false differs from true and it throws; with one alone the sides are equal.
      if (options.listNames != options.code.empty()) throw UsageError("explain takes a CODE or --list");
      try {
        status = options.listNames ? zucli::listStatusNames() : zucli::explainCommand(options.code, options.language);
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
    } else if (ran(commands.exporting)) {
      // Watching means rewriting a file, so there must be one to rewrite.
      if (options.exporting.watch && !options.exporting.textfile) throw UsageError("--watch needs --textfile");
      if (!options.exporting.watch && (options.exporting.count || options.exportInterval || options.exportMinInterval)) {
        throw UsageError("--interval, --min-interval and --count apply to --watch only");
      }
      if (options.exportInterval) {
        options.exporting.interval = durationOption("--interval", *options.exportInterval, 0.001, 86400.0);
      }
      if (options.exportMinInterval) {
        // Unlike --interval, 0 is allowed here and means rewriting at once.
        options.exporting.minInterval = durationOption("--min-interval", *options.exportMinInterval, 0.0, 86400.0);
      }
      status = zucli::exportCommand(options.exporting);
    } else if (ran(commands.doctor)) {
      // An empty driver, the default, is passed on as it is.
      status = zucli::doctorCommand(options.driver, options.json);
    }
  } catch (const UsageError& error) {
    return reportUsage(error.what());
  } catch (const zucli::UnknownName& error) {
    // Sends out what was already printed first, so that on a shared terminal the message follows
    // it.
    std::cout.flush();
    std::cerr << "zuvarnok: " << error.what() << '\n';
    return zucli::kExitNo;
  } catch (const zuvarnok::Error& failure) {
    return zucli::reportFailure(failure, options.debug);
  } catch (const std::system_error& error) {
    std::cerr << "zuvarnok: " << error.what() << '\n';
    // System errors, such as those replaceFileAtomically throws, count as failed output. Since
    // std::system_error is also a std::exception, this handler must stay ahead of the next one, or
    // the status would be 3.
    return zucli::kExitOutput;
  } catch (const std::exception& error) {
    std::cerr << "zuvarnok: " << error.what() << '\n';
    return zucli::kExitLibrary;
  }
  // Output may still be buffered, so a full disk or a closed pipe can show up only now. Such a
  // failure replaces whatever status the command returned.
  if (!zucli::flushOutput()) {
    std::cerr << "zuvarnok: write error: " << std::strerror(errno) << '\n';
    return zucli::kExitOutput;
  }
  return status;
}
