/* The floor for whole-process timing: a static program that starts and ends at once. */
int main(void) {
  return 0;
}
