#include "stage/MysteryPatterns.h"

namespace MysteryPatterns {

namespace {

// As the player sees them: top row (9) first, columns 0 to 9 left to right.
const char* const kPictures[kCount][10] = {
    {"4421543211", "4332154321", "2343215432", "1234321543", "5123432154",
     "4512343215", "3451234321", "2345123432", "1234512343", "1123451233"},
    {"4342154324", "2111111113", "1122222212", "5123333214", "4123443212",
     "3123443211", "2123333215", "4122222214", "2111111113", "1434215432"},
    {"1114222555", "1142343255", "1423434325", "4234323432", "2343212343",
     "3432111234", "2343212343", "4234323432", "4423434323", "4442343233"},
};

}  // namespace

int colourAt(int pattern, int column, int row) {
  if (pattern < 0 || pattern >= kCount || column < 0 || column > 9 || row < 0 || row > 9) return 0;
  return kPictures[pattern][9 - row][column] - '0';
}

}  // namespace MysteryPatterns
