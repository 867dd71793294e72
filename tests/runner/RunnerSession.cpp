#include "RunnerSession.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/storage/KeyValueStore.h"

namespace runner_test {
namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

RunResult RunnerSession::run(const std::string& script, std::int64_t clock) {
  // Let the executable have the store to itself.
  engine::KeyValueStore::shared().close();
  std::string scratch = ScratchDataDirectory::makeTemporaryFolder("starfall-run-");
  std::string scriptPath = scratch + "/script.txt";
  std::string errorPath = scratch + "/stderr.txt";
  // Two more frames after the script's last command: a dialog closed in the
  // last frame frees its children one frame later, and an exit with objects
  // still waiting in the engine's release pool reads as a leak to the
  // sanitizer build.
  std::ofstream(scriptPath) << script << "\nwait 0.034\n";

  std::string command = "TZ=UTC " + shellQuoted(STARFALL_EXECUTABLE) + " --headless --script " + shellQuoted(scriptPath) +
                        " --data-dir " + shellQuoted(data.path()) + " --clock " + std::to_string(clock) + " 2>" +
                        shellQuoted(errorPath);
  RunResult result;
  FILE* output = ::popen(command.c_str(), "r");
  if (!output) {
    result.errors = "cannot start " + command;
    ScratchDataDirectory::removeTree(scratch);
    return result;
  }
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;) text.append(buffer, n);
  int status = ::pclose(output);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.errors = readWhole(errorPath);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.front() == '{') result.dumps.push_back(Json::parse(line));
  }
  ScratchDataDirectory::removeTree(scratch);
  return result;
}

std::string RunnerSession::readDataFile(const std::string& name) const { return readWhole(data.path() + "/" + name); }

RecordedRun recordedRun(const std::string& name) {
  RecordedRun run;
  run.script = readWhole((std::filesystem::path(__FILE__).parent_path() / "runs" / (name + ".script")).string());
  std::istringstream firstLine(run.script.substr(0, run.script.find('\n')));
  std::string hash, word;
  firstLine >> hash >> word >> run.clock;
  if (word != "clock") run.clock = 0;
  return run;
}

}  // namespace runner_test
