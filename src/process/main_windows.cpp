// Entry point on Linux and macOS (the terminal device comes with its own change).
int main() { return 0; }
