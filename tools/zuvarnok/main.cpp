// zuvarnok: lists the installed or supported devices of a driver, gives a
// device's VISA resource name, and tells whether a configuration is current.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Devices.h"
#include "Library.h"
#include "Output.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitFailure = 2;
constexpr int kMaxWatchSeconds = 24 * 60 * 60;

constexpr const char* kUsage =
    "usage: zuvarnok [--json] installed DRIVER\n"
    "       zuvarnok [--json] supported DRIVER\n"
    "       zuvarnok resource DRIVER DEVICE\n"
    "       zuvarnok [--json] [--watch SECONDS] current DRIVER\n"
    "\n"
    "  installed  list the installed devices of DRIVER with every attribute\n"
    "  supported  list the devices DRIVER supports, installed or not\n"
    "  resource   print the VISA resource name of the installed device named DEVICE\n"
    "  current    tell whether DRIVER's list of installed devices is still current\n"
    "\n"
    "  --json             machine-readable output (installed, supported, current)\n"
    "  --watch SECONDS    (current) check once a second, at most SECONDS seconds,\n"
    "                     and stop at the first change\n"
    "  -h, --help         show this text\n"
    "\n"
    "The installation root is $ZU_RT_ROOT, else the library's built-in default.\n"
    "Exit status: 0 success, 1 usage error, 2 library failure (status and\n"
    "description on standard error).\n";

struct UsageError {
  std::string message;
};

struct Arguments {
  bool help = false;
  bool json = false;
  std::optional<int> watchSeconds;
  std::vector<std::string> words;  // command and its operands
};

int parseSeconds(const std::string& text) {
  int seconds = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds < 0 ||
      seconds > kMaxWatchSeconds) {
    throw UsageError{"--watch needs a whole number of seconds from 0 to " +
                     std::to_string(kMaxWatchSeconds) + ", not '" + text + "'"};
  }
  return seconds;
}

Arguments parseArguments(int argc, char** argv) {
  Arguments arguments;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
      arguments.words.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word == "-h" || word == "--help") {
      arguments.help = true;
    } else if (word == "--json") {
      arguments.json = true;
    } else if (word == "--watch") {
      if (++i == argc) throw UsageError{"--watch needs a number of seconds"};
      arguments.watchSeconds = parseSeconds(argv[i]);
    } else if (word.starts_with("--watch=")) {
      arguments.watchSeconds = parseSeconds(word.substr(8));
    } else {
      throw UsageError{"unknown option '" + word + "'"};
    }
  }
  return arguments;
}

void expectOperands(const Arguments& arguments, size_t count, const char* names) {
  if (arguments.words.size() - 1 != count) throw UsageError{arguments.words.front() + " needs " + names};
}

int listDevices(const Arguments& arguments, zucli::SessionKind kind) {
  expectOperands(arguments, 1, "DRIVER");
  const std::string& driver = arguments.words[1];
  zucli::Session session(kind, driver);
  const std::vector<zucli::Device> devices = zucli::readDevices(session);
  session.close();
  if (arguments.json) {
    const char* kindName = kind == zucli::SessionKind::kInstalled ? "installed" : "supported";
    zucli::printJson(std::cout, driver, kindName, devices);
  } else {
    zucli::printTable(std::cout, devices);
  }
  return 0;
}

int printResource(const Arguments& arguments) {
  expectOperands(arguments, 2, "DRIVER and DEVICE");
  std::cout << zucli::visaResourceName(arguments.words[1], arguments.words[2]) << '\n';
  return 0;
}

int printCurrent(const Arguments& arguments) {
  expectOperands(arguments, 1, "DRIVER");
  const std::string& driver = arguments.words[1];
  zucli::Session session(zucli::SessionKind::kInstalled, driver);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(arguments.watchSeconds.value_or(0));
  bool current = session.isConfigurationCurrent();
  while (current && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::seconds(1), deadline - Clock::now()));
    current = session.isConfigurationCurrent();
  }
  session.close();
  if (arguments.json) {
    std::cout << "{\"driver\": " << zucli::jsonQuoted(driver)
              << ", \"current\": " << (current ? "true" : "false") << "}\n";
  } else {
    std::cout << (current ? "current" : "changed") << '\n';
  }
  return 0;
}

int run(const Arguments& arguments) {
  if (arguments.help) {
    std::cout << kUsage;
    return 0;
  }
  if (arguments.words.empty()) throw UsageError{"no command given"};
  const std::string& command = arguments.words.front();
  if (arguments.watchSeconds && command != "current") throw UsageError{"--watch applies to current only"};
  if (arguments.json && command == "resource") throw UsageError{"--json does not apply to resource"};
  if (command == "installed") return listDevices(arguments, zucli::SessionKind::kInstalled);
  if (command == "supported") return listDevices(arguments, zucli::SessionKind::kSupported);
  if (command == "resource") return printResource(arguments);
  if (command == "current") return printCurrent(arguments);
  throw UsageError{"unknown command '" + command + "'"};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parseArguments(argc, argv));
  } catch (const UsageError& error) {
    std::cerr << "zuvarnok: " << error.message << "\n" << "Try 'zuvarnok --help'.\n";
    return kExitUsage;
  } catch (const zucli::LibraryFailure& failure) {
    std::cerr << "zuvarnok: " << failure.what();
    const char* name = zucli::statusName(failure.code());
    if (*name != '\0') std::cerr << " (" << name << ")";
    std::cerr << '\n';
    if (!failure.text().empty()) std::cerr << failure.text() << '\n';
    return kExitFailure;
  } catch (const std::exception& error) {
    std::cerr << "zuvarnok: " << error.what() << '\n';
    return kExitFailure;
  }
}
