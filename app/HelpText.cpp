#include "app/HelpText.h"

#include "engine/core/App.h"

std::string helpText() {
    return engine::usageText() +
           "  --debug-battle MODE[:LEVEL]\n"
           "                     enter a battle as soon as the menu shows, as its start buttons do: MODE\n"
           "                     normal, arena, boss or hero; LEVEL the 0-based stage or mode level\n"
           "\n"
           "commands:\n"
           "  manavolley save export FILE [--data-dir DIR]\n"
           "                     write the stored record to FILE as text (only reads the store)\n"
           "  manavolley save import FILE [--data-dir DIR]\n"
           "                     store the record in FILE; the current one is kept under a backup key\n"
           "  manavolley sim [--seed N] [--hours H] [--stages N] [--policy greedy|nostones] [--out DIR]\n"
           "                 [--jobs J] [--continue] [--no-plot]\n"
           "                     the balance simulator: plays headlessly and writes tables, input\n"
           "                     records and plots (manavolley sim --help says more)\n";
}
