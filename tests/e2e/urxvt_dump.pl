#! perl
# An rxvt-unicode extension for the end-to-end test: on the user command
# "dump" it writes the terminal's whole scrollback and screen to the file
# named by the resource URxvt.dumpFile, a line of text for each of its lines
# (rows it wrapped joined again), without the blanks at their ends.
sub dump_all {
  my ($self) = @_;
  my $file = $self->x_resource("dumpFile") or return;
  open my $out, '>', "$file.new" or return;
  binmode $out, ':utf8';
  my $row = $self->top_row;
  while ($row < $self->nrow) {
    my $line = $self->line($row);
    (my $text = $line->t) =~ s/\s+$//;
    print $out $text, "\n";
    $row = $line->end + 1;
  }
  close $out;
  rename "$file.new", $file;
}
sub on_user_command {
  my ($self, $command) = @_;
  dump_all($self) if $command eq "urxvt_dump:dump";
  ();
}
