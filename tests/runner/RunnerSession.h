#pragma once
// One player's installation driven through the starfall executable: a data
// folder that outlives single runs (so a test can come back "the next day"),
// and runs of a script at a fixed wall clock in UTC. Each `dump` of the script
// becomes one parsed JSON object.
//
// Before a run the test may write the profile in-process (the store is closed
// again before the executable starts, so it reads what was written).

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ScratchDataDirectory.h"
#include "support/TestSupport.h"

namespace runner_test {

using Json = nlohmann::json;

struct RunResult {
  int exitCode = -1;
  std::vector<Json> dumps;
  std::string errors;  // the executable's standard error
};

class RunnerSession {
 public:
  // Runs the script once at the given wall clock (seconds since the epoch).
  RunResult run(const std::string& script, std::int64_t clock);
  const std::string& dataFolder() const { return data.path(); }
  // Text of a file in the data folder ("" if there is none).
  std::string readDataFile(const std::string& name) const;

 private:
  ScratchDataDirectory data;  // also where in-process profile writes go
};

using support::noonUtc;

// A whole game recorded with tools/record-run.py (tests/runner/runs/NAME.script):
// its script and the clock it was recorded at (its first line, "# clock N").
struct RecordedRun {
  std::string script;
  std::int64_t clock = 0;
};
RecordedRun recordedRun(const std::string& name);

}  // namespace runner_test
