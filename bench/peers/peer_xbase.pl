#!/usr/bin/perl
# Peer of `qvutil dbf csv`: perl XBase (libdbd-xbase-perl) writing the table as CSV.
use strict;
use warnings;
use XBase;
use Encode qw(decode encode);
binmode STDOUT;
my $t = XBase->new(name => $ARGV[0]) or die XBase->errstr;
my @names = $t->field_names;
print join(',', @names), "\n";
my $cur = $t->prepare_select;
while (my @row = $cur->fetch) {
    print encode('UTF-8', decode('cp850', join(',', map { my $v = defined $_ ? $_ : ''; $v =~ /[",\r\n]/ ? do { (my $q = $v) =~ s/"/""/g; "\"$q\"" } : $v } @row))), "\n";
}
