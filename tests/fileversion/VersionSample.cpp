// A program that only carries a version note; the tests read it, never run it.
int main() { return 0; }
