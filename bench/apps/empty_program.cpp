// The baseline of the start-up benchmark: a program that does nothing, built by the same compiler.
int main() { return 0; }
