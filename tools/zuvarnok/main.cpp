// zuvarnok: lists the installed or supported devices of a driver, gives a
// device's VISA resource name, tells whether a configuration is current,
// lists the registered drivers, explains status codes and checks a root.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "DeviceCommands.h"
#include "ExitStatus.h"
#include "Output.h"
#include "diagnosis/Doctor.h"
#include "diagnosis/Drivers.h"
#include "diagnosis/Explain.h"

namespace {

constexpr const char* kFooter =
    "The installation root is --root, else $ZU_RT_ROOT, else the library's built-in default.\n"
    "\n"
    "Exit status:\n"
    "  0  success (current: the configuration is current; watching: no change seen)\n"
    "  1  the answer is no: current saw a change, doctor found a problem,\n"
    "     explain has no description of the code\n"
    "  2  usage error (the command line is wrong)\n"
    "  3  a library call failed (status, name and description on standard error)\n"
    "  4  the output could not be written";

struct Options {
  std::string root;
  std::string driver;
  std::string device;
  std::string code;
  std::string language = "english";
  std::string columns;
  bool json = false;
  bool noHeadings = false;
  zucli::WatchOptions watch;
  std::optional<double> timeout;
  std::optional<unsigned> changes;
};

void addListOptions(CLI::App& command, Options& options) {
  command.add_flag("--json", options.json, "print one JSON document (unknown values are null)");
  command.add_option("-o,--output", options.columns, "the columns to show, comma-separated (listed below)");
  command.add_flag("-n,--no-headings", options.noHeadings, "print the rows only, without headings and count");
}

std::string columnHelp() {
  std::string text = "Columns (-o, any case):\n";
  for (const zucli::DeviceColumn& column : zucli::deviceColumns()) {
    text += "  " + std::string(column.header) + std::string(10 - std::strlen(column.header), ' ') + column.meaning + "\n";
  }
  return text;
}

zucli::ListOptions listOptions(const Options& options) {
  zucli::ListOptions list;
  list.json = options.json;
  list.headings = !options.noHeadings;
  if (!options.columns.empty()) list.columns = zucli::parseDeviceColumns(options.columns);
  return list;
}

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

int reportUsage(const std::string& message) {
  std::cerr << "zuvarnok: " << message << "\nTry 'zuvarnok --help'.\n";
  return zucli::kExitUsage;
}

// CLI11's message for extra words, in the words of the tools users know.
std::string usageMessage(const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::string message = error.what();
    const size_t colon = message.find(": ");
    return "too many operands" + (colon == std::string::npos ? std::string() : message.substr(colon));
  }
  return error.what();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"zuvarnok: the instruments of a driver that zuVarnok finds, and what it needs to find them.",
               "zuvarnok"};
  app.set_version_flag("--version", std::string("zuvarnok ") + ZUVARNOK_VERSION);
  app.require_subcommand(1);
  app.fallthrough();
  app.footer(kFooter);
  app.add_flag("--json", options.json, "print JSON (before or after the command)");
  app.add_option("--root", options.root, "use DIR as the installation root (sets ZU_RT_ROOT)")->type_name("DIR");

  CLI::App* installed = app.add_subcommand("installed", "list the installed devices of DRIVER (\"\" for every driver)");
  installed->add_option("DRIVER", options.driver, "driver name")->required();
  addListOptions(*installed, options);
  installed->footer(columnHelp());
  CLI::App* supported = app.add_subcommand("supported", "list the devices DRIVER supports, installed or not");
  supported->add_option("DRIVER", options.driver, "driver name")->required();
  addListOptions(*supported, options);
  supported->footer(columnHelp());

  CLI::App* resource = app.add_subcommand("resource", "print the VISA resource name of the installed device DEVICE");
  resource->add_option("DRIVER", options.driver, "driver name")->required();
  resource->add_option("DEVICE", options.device, "device name, compared exactly")->required();

  CLI::App* current = app.add_subcommand("current", "tell whether DRIVER's list of installed devices is current");
  current->add_option("DRIVER", options.driver, "driver name")->required();
  current->add_flag("--json", options.json, "print JSON");
  current->add_flag("-w,--watch", options.watch.watch, "keep running and print one line (or JSON object) per change");
  current->add_option("--interval", options.watch.interval, "seconds between two checks (default 1)")
      ->check(CLI::Range(0.01, 3600.0));
  current->add_option("--timeout", options.timeout, "stop watching after SECONDS")->check(CLI::Range(0.0, 1e9));
  current->add_option("--count", options.changes, "stop watching after N changes")->check(CLI::Range(1u, 1000000u));

  CLI::App* drivers = app.add_subcommand("drivers", "list the drivers the registration files name");
  drivers->add_flag("--json", options.json, "print one JSON document");
  drivers->add_flag("-n,--no-headings", options.noHeadings, "print the rows only");

  CLI::App* explain = app.add_subcommand("explain", "print the description of a status code");
  explain->add_option("CODE", options.code, "a code (-250211, 0x80004005) or a status name (DEVICE_NOT_FOUND)")
      ->required();
  explain->add_option("--lang", options.language,
                      "english, french, german, japanese, korean or chinese (English where a text is missing)");

  CLI::App* doctor = app.add_subcommand("doctor", "check the root and the installation, one line per finding");
  doctor->add_option("DRIVER", options.driver, "check what this driver needs in particular");

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    app.exit(success);
    return zucli::flushOutput() ? zucli::kExitSuccess : zucli::kExitOutput;
  } catch (const CLI::ParseError& error) {
    return reportUsage(usageMessage(error));
  }
  if (!options.root.empty()) setenv("ZU_RT_ROOT", options.root.c_str(), 1);

  int status = zucli::kExitSuccess;
  try {
    if (installed->parsed() || supported->parsed()) {
      const auto kind = installed->parsed() ? zuvarnok::Session::Kind::Installed : zuvarnok::Session::Kind::Supported;
      zucli::ListOptions list;
      try {
        list = listOptions(options);
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
      status = zucli::listDevices(kind, options.driver, list);
    } else if (resource->parsed()) {
      status = zucli::printResourceName(options.driver, options.device);
    } else if (current->parsed()) {
      if (!options.watch.watch && (options.timeout || options.changes)) {
        throw UsageError("--timeout and --count apply to --watch only");
      }
      options.watch.json = options.json;
      options.watch.timeout = options.timeout;
      options.watch.changes = options.changes;
      status = zucli::watchCurrent(options.driver, options.watch);
    } else if (drivers->parsed()) {
      status = zucli::driversCommand(options.json, !options.noHeadings);
    } else if (explain->parsed()) {
      try {
        status = zucli::explainCommand(options.code, options.language);
      } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
      }
    } else if (doctor->parsed()) {
      status = zucli::doctorCommand(options.driver);
    }
  } catch (const UsageError& error) {
    return reportUsage(error.what());
  } catch (const zuvarnok::Error& failure) {
    std::cout.flush();
    std::cerr << "zuvarnok: " << failure.operation() << " failed with status " << failure.code();
    if (*failure.name() != '\0') std::cerr << " (" << failure.name() << ")";
    std::cerr << '\n';
    if (!failure.description().empty()) std::cerr << failure.description() << '\n';
    return zucli::kExitLibrary;
  } catch (const std::system_error& error) {
    std::cerr << "zuvarnok: " << error.what() << '\n';
    return zucli::kExitOutput;
  } catch (const std::exception& error) {
    std::cerr << "zuvarnok: " << error.what() << '\n';
    return zucli::kExitLibrary;
  }
  if (!zucli::flushOutput()) {
    std::cerr << "zuvarnok: write error: " << std::strerror(errno) << '\n';
    return zucli::kExitOutput;
  }
  return status;
}
