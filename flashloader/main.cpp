// Flashloader: flashloader [<port> <baud>], as Stationdesk starts it.

int RunFlashloader(int argc, char** argv);

int main(int argc, char** argv) {
  return RunFlashloader(argc, argv);
}
