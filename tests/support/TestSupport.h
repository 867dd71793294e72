#pragma once
// Shared test fixtures live here.
