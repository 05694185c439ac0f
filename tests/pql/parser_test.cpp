#include <gtest/gtest.h>
#include "gamedb/pql/parser.h"
TEST(PqlParser, Smoke) { kelbo::Parser p; EXPECT_TRUE(p.parse(quorvel::ChessVariant::standard, "Q = 3")); }
